#pragma once
// The editor's undo history. A step holds the cells a paint stroke changed (old and new value) and,
// when units changed, the stored fields of every pending unit before and after, with the selection
// on either side. Undo puts the "before" side back, redo the "after" side. Unit lists are shared
// between neighbouring steps, so a long history costs about one list per step.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <vector>

class CLevel;
class CUnit;

// What a level file stores of a unit.
struct tUnitRecord {
    int32_t type = 0;
    int32_t startX = 0;
    float x = 0;
    float y = 0;
    int32_t hp = 0;
    int32_t group = 0;
    int32_t extra[4] = {0, 0, 0, 0};
    int32_t pickup = 0;
    uint32_t flags = 0;

    static tUnitRecord Of(const CUnit& u);
    // A new unit with these fields and its Init run. With `keepStored` the stored position, hp and
    // flags stay as they are (as the editor loads levels); without, Init may change them (as play
    // loads levels). Null for type codes without a unit.
    CUnit* Create(bool keepStored = true) const;
    bool operator==(const tUnitRecord& o) const;
};

using tUnitList = std::vector<tUnitRecord>;

struct tCellChange {
    int index = 0; // x + y * width
    int before = 0;
    int after = 0;
};

struct tEditStep {
    std::vector<tCellChange> cells;
    std::shared_ptr<const tUnitList> unitsBefore; // null: the units did not change
    std::shared_ptr<const tUnitList> unitsAfter;
    int selectedBefore = -1; // index into the unit list, -1 none
    int selectedAfter = -1;
};

class CEditHistory {
  public:
    static constexpr size_t kMaxSteps = 1000;

    void Clear();
    // Adds a step after the current one; steps that were undone are dropped. The oldest step goes
    // when the history is full.
    void Push(tEditStep step);
    bool CanUndo() const { return position > 0; }
    bool CanRedo() const { return position < steps.size(); }
    // Applies the step's "before" side to the level; returns the selection index to restore, or
    // -2 when there was nothing to undo.
    int Undo(CLevel& level);
    int Redo(CLevel& level);
    size_t Size() const { return steps.size(); }

    // The stored fields of every pending unit, in list order.
    static tUnitList Records(const std::list<CUnit*>& units);
    // Replaces the level's pending units by units made from the records.
    static void Rebuild(CLevel& level, const tUnitList& records);
    // The index of `unit` in the list, -1 when it is not there; and the unit at an index.
    static int IndexOf(const std::list<CUnit*>& units, const CUnit* unit);
    static CUnit* At(const std::list<CUnit*>& units, int index);

  private:
    std::deque<tEditStep> steps;
    size_t position = 0; // steps before it are done, from it on undone
};
