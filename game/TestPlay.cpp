/*
 * Passes a level to the play state through a single static slot. StartTestPlay snapshots the map
 * and unit records, TakeTestPlay empties the slot, and Load rebuilds a level from the snapshot.
 */
#include "game/TestPlay.h"

#include "framework/EventQueue.h"
#include "game/Level.h"

namespace Vantor {

namespace {
std::shared_ptr<const tTestPlay>& Pending() {
    static std::shared_ptr<const tTestPlay> pending;
    return pending;
}
} // namespace

void tTestPlay::Load(CLevel& level) const {
    level.ClearUnits();
    // Assigns only the grid part of the level; its other members stay as they are.
    static_cast<Nuvo::Gamebase::TileLayer2D<int>&>(level) = map;
    for (const tUnitRecord& r : units)
        if (CUnit* u = r.Create(false)) level.pendingUnits.push_back(u);
    level.SortPending();
}

void StartTestPlay(const CLevel& level, int levelNumber, int startX, const std::string& back) {
    auto test = std::make_shared<tTestPlay>();
    test->map = level;
    test->units = CEditHistory::Records(level.pendingUnits);
    test->levelNumber = levelNumber;
    test->startX = startX < 0 ? 0 : startX;
    test->back = back;
    Pending() = std::move(test);
    // Posted after the slot is filled, so the test is waiting when the state asks for it.
    Nuvo::EventQueue::Instance().Post("App.ChangeState", std::string("GSGame"));
}

std::shared_ptr<const tTestPlay> TakeTestPlay() {
    // Moving out leaves the slot null, so a second call returns null.
    return std::move(Pending());
}

} // namespace Vantor
