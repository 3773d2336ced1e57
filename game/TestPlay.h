#pragma once
// Test play: the play state runs a level held in memory (a map and its units as the editor stores
// them) from a given scroll position, and returns to another state when it ends. The ship starts
// where a checkpoint restart at that position places it, with the weapons of a fresh start, and a
// lost ship comes back at the same place. Escape or F5 ends the test, and so does the level's end.

#include "game/EditHistory.h"
#include "game/TileLayer2D.h"

#include <memory>
#include <string>

class CLevel;

namespace Vantor {

struct tTestPlay {
    Nuvo::Gamebase::TileLayer2D<int> map;
    tUnitList units;
    int levelNumber = 1; // chooses the music; no level file is read
    int startX = 0;      // the scroll position play starts and restarts at
    std::string back;    // the state entered when the test ends ("GSEdit")

    // Makes `level` the test's level as play loads one: the map, and fresh units from the records
    // (each one's Init run in full, as loading for play does), sorted by start position.
    void Load(CLevel& level) const;
};

// Copies `level` (its map and pending units) and asks for the play state to run it from scroll
// position `startX`; when the test ends the state named `back` is entered.
void StartTestPlay(const CLevel& level, int levelNumber, int startX, const std::string& back);
// The test the play state has been asked to run, handed over once (null when there is none).
std::shared_ptr<const tTestPlay> TakeTestPlay();

} // namespace Vantor
