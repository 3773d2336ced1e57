/*
 * Records edits as steps and replays them in either direction on a level's cells and pending
 * units. Push adds a step at position; Undo moves position back and applies the "before" side,
 * Redo applies the "after" side and moves it forward. Units are not patched one by one: Rebuild
 * deletes them all and creates new ones, so pointers to them do not survive and the selection is
 * kept as a list index.
 */
#include "game/EditHistory.h"

#include "game/Level.h"
#include "game/Unit.h"

#include <algorithm>
#include <cstring>

tUnitRecord tUnitRecord::Of(const CUnit& u) {
    tUnitRecord r;
    r.type = u.type;
    r.startX = u.startX;
    r.x = u.x;
    r.y = u.y;
    r.hp = u.hp;
    r.group = u.group;
    r.extra[0] = u.extra1;
    r.extra[1] = u.extra2;
    r.extra[2] = u.extra3;
    r.extra[3] = u.extra4;
    r.pickup = u.pickup;
    r.flags = u.flags;
    return r;
}

CUnit* tUnitRecord::Create(bool keepStored) const {
    CUnit* u = CreateUnit(type);
    if (u == nullptr) return nullptr;
    u->startX = startX;
    u->group = group;
    u->extra1 = extra[0];
    u->extra2 = extra[1];
    u->extra3 = extra[2];
    u->extra4 = extra[3];
    u->pickup = pickup;
    u->x = x;
    u->y = y;
    u->hp = hp;
    u->flags = flags;
    // The fields are set before Init because Init may depend on them, as a turret's picture does
    // on extra1.
    u->Init();
    if (!keepStored) return u;
    // Init may place the unit or fix its hp and flags; the stored values are what the user set.
    u->x = x;
    u->y = y;
    u->hp = hp;
    u->flags = flags;
    return u;
}

// This needs a record without padding: its twelve 4-byte values fill it completely, and a new
// member of another size could leave bytes that differ at random.
bool tUnitRecord::operator==(const tUnitRecord& o) const {
    // Bitwise, so that a position that is not a number still compares equal to itself.
    return std::memcmp(this, &o, sizeof o) == 0;
}

void CEditHistory::Clear() {
    steps.clear();
    position = 0;
}

void CEditHistory::Push(tEditStep step) {
    // With 5 steps and position 3, steps 3 and 4 were undone and are dropped here, since they no
    // longer fit the level.
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(position), steps.end());
    // Neighbouring steps share the list that lies between them.
    if (!steps.empty() && step.unitsBefore != nullptr) {
        const tEditStep& last = steps.back();
        if (last.unitsAfter != nullptr && *last.unitsAfter == *step.unitsBefore) step.unitsBefore = last.unitsAfter;
    }
    steps.push_back(std::move(step));
    if (steps.size() > kMaxSteps) steps.pop_front();
    position = steps.size();
}

int CEditHistory::Undo(CLevel& level) {
    if (!CanUndo()) return -2;
    const tEditStep& step = steps[--position];
    // Backwards, so that a cell changed twice in one step, 5 to 7 and then 7 to 9, ends at 5 and
    // not at 7.
    for (auto it = step.cells.rbegin(); it != step.cells.rend(); ++it)
        if (it->index >= 0 && static_cast<size_t>(it->index) < level.data.size()) level.data[it->index] = it->before;
    if (step.unitsBefore != nullptr) Rebuild(level, *step.unitsBefore);
    return step.selectedBefore;
}

int CEditHistory::Redo(CLevel& level) {
    if (!CanRedo()) return -2;
    const tEditStep& step = steps[position++];
    for (const tCellChange& c : step.cells)
        if (c.index >= 0 && static_cast<size_t>(c.index) < level.data.size()) level.data[c.index] = c.after;
    if (step.unitsAfter != nullptr) Rebuild(level, *step.unitsAfter);
    return step.selectedAfter;
}

tUnitList CEditHistory::Records(const std::list<CUnit*>& units) {
    tUnitList out;
    out.reserve(units.size());
    for (const CUnit* u : units)
        out.push_back(tUnitRecord::Of(*u));
    return out;
}

// The level owns its pending units, so the old ones are deleted first; a record whose type gives
// no unit is skipped.
void CEditHistory::Rebuild(CLevel& level, const tUnitList& records) {
    for (CUnit* u : level.pendingUnits)
        delete u;
    level.pendingUnits.clear();
    for (const tUnitRecord& r : records)
        if (CUnit* u = r.Create()) level.pendingUnits.push_back(u);
}

int CEditHistory::IndexOf(const std::list<CUnit*>& units, const CUnit* unit) {
    if (unit == nullptr) return -1;
    int i = 0;
    for (const CUnit* u : units) {
        if (u == unit) return i;
        ++i;
    }
    return -1;
}

CUnit* CEditHistory::At(const std::list<CUnit*>& units, int index) {
    if (index < 0) return nullptr;
    for (CUnit* u : units)
        if (index-- == 0) return u;
    return nullptr;
}
