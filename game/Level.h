#pragma once
// The play field: a tile map of 7x7 cells plus the units living on it. It scrolls, spawns the
// level's units when the view reaches them, runs and collides every unit each frame, ends the level
// after the boss dies and draws itself in layers. What happens is reported as game events through
// GameData().events.

#include "game/GameEvent.h"
#include "game/TileLayer2D.h"
#include "game/Unit.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Nuvo::Graphic {
class GFXPage;
}
namespace Nuvo::IO {
class IIOStream;
}

class CLevel : public Nuvo::Gamebase::TileLayer2D<int> {
  public:
    // Largest map a level file may hold (cells); anything bigger is refused as damaged.
    static constexpr int64_t kMaxCells = 16000000;
    static constexpr int kTileSize = 7;
    static constexpr int kRows = 13; // rows of the play field

    std::list<CUnit*> units;        // live units, owned, in insertion order
    std::list<CUnit*> pendingUnits; // level units not spawned yet, owned, sorted by startX
    std::map<uint32_t, int> groupCounts;
    float scrollX = 0;
    CUnit* player = nullptr; // not owned
    int scrollBlockers = 0;
    bool levelDone = false;
    float doneTimer = 0;
    // Loading keeps each unit's stored position, hp and flags instead of the values its Init
    // derives, so that the editor writes back what the file held.
    bool keepStoredFields = false;

    CLevel() = default;
    // A copy shares the unit pointers of both lists with the source (the units are not copied).
    // The source stays their owner: a copy never deletes them, and forgets them when it clears or
    // loads its own units.
    CLevel(const CLevel& other);
    CLevel& operator=(const CLevel& other);
    // Deletes the units the level owns.
    ~CLevel() override;

    // Deletes every unit, then reads "data\level<number>.dat" from the program folder.
    void LoadLevel(int number);
    // Writes the map and the pending units to "data\level<number>.dat" (through a temporary file,
    // so the old file survives a failed save). True when the file was written completely.
    bool SaveLevel(int number);
    // The same, for an explicit file path (used by the tools and the tests).
    bool LoadLevelFile(const std::string& path);
    bool SaveLevelFile(const std::string& path) const;
    // The bytes SaveLevelFile writes, in memory (the editor compares them with the saved file's).
    std::vector<uint8_t> FileBytes() const;

    void ClearUnits();
    void Restart(int checkpointX);
    void Update(float dt);
    void Draw(Nuvo::Graphic::GFXPage& page);

    CUnit* SpawnExplosion(const CUnit* at, bool small, bool silent);
    bool FindSolidTile(const tHitBox& box, int& cx, int& cy) const;
    bool Overlaps(const CUnit* a, const CUnit* b) const;
    void HandleContact(CUnit* a, CUnit* b);

    // Sends a game event to the play state at once.
    void SendGameEvent(int32_t type, int32_t p1 = 0);
    // Fires an aimed enemy shot (speed in px/s) from (ox, oy) towards the player.
    CUnit* FireAimed(float ox, float oy, float speed);
    // Fires an enemy shot from (ox, oy) in direction (dx, dy).
    CUnit* FireShot(float ox, float oy, float dx, float dy, float speed);

    // "data\\level<number>.dat", and that file in the program folder.
    static std::string LevelName(int number);
    static std::string LevelPath(int number);
    // The file play reads as level `number` (and a demo's checksum covers): the readable data
    // file, or the one set here while the run the editor's check found is shown ("" resets).
    static std::string PlayedPath(int number);
    static void SetPlayedFile(int number, const std::string& path);
    static bool IsEnemyKind(const CUnit* u);

    // Orders `pendingUnits` by start position (compared unsigned, stable for equal values).
    void SortPending();

  private:
    bool ownsUnits = true;

    bool WriteLevel(Nuvo::IO::IIOStream& out) const;

    void DropPickup(CUnit* b);
};
