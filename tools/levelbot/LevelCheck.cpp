#include "tools/levelbot/LevelCheck.h"

#include "game/GSGame.h"
#include "game/Level.h"
#include "game/Unit.h"

#include <map>
#include <string>

namespace LevelBot {

namespace {

std::string At(const CUnit* u) {
    return "x=" + std::to_string(u->startX + static_cast<int>(u->x)) + " y=" + std::to_string(static_cast<int>(u->y));
}

// Ship shots clear this tile: a wall of it can be shot through.
constexpr int kShootableTile = 31;

// The first column (from `from` on) whose every row of the play field is solid: no ship gets past it.
int FullWallColumn(const CLevel& level, int from) {
    const int rows = std::min(level.height, CLevel::kRows);
    for (int x = std::max(0, from); x < level.width; ++x) {
        bool solid = rows > 0;
        for (int y = 0; y < rows && solid; ++y)
            solid = level.GetTile(x, y) > 1 && level.GetTile(x, y) != kShootableTile;
        if (solid) return x;
    }
    return -1;
}

// Units that become a boss (and hold the scroll) when they spawn, besides those flagged so.
bool IsBoss(const CUnit* u) {
    switch (u->type) {
    case CUnit::TYPE_EBOSS1HEAD:
    case CUnit::TYPE_EBOSSEYE:
    case CUnit::TYPE_EBOSSHEART:
    case CUnit::TYPE_EBRAIN:
        return true;
    default:
        return (u->flags & CUnit::Boss) != 0;
    }
}

bool HoldsScroll(const CUnit* u) {
    return IsBoss(u) && (u->type != CUnit::TYPE_ENEMY || (u->flags & CUnit::HoldScroll) != 0);
}

} // namespace

std::vector<std::string> CheckLevel(const CLevel& level) {
    std::vector<std::string> warnings;
    const int mapWidth = level.width * CLevel::kTileSize;
    const int mapHeight = CLevel::kRows * CLevel::kTileSize;

    // The ship: the game creates it at the start; one stored in the level would be a second one.
    int ships = 0;
    for (const CUnit* u : level.pendingUnits)
        if (u != nullptr && u->type == CUnit::TYPE_PLAYER) ++ships;
    if (ships > 0)
        warnings.push_back(std::to_string(ships) + " player ship" + (ships == 1 ? "" : "s") +
                           " placed in the level besides the one the game starts with");
    {
        const int left = (CGSGame::kStartX + 1) / CLevel::kTileSize, right = (CGSGame::kStartX + 12) / CLevel::kTileSize;
        const int top = (CGSGame::kStartY + 1) / CLevel::kTileSize, bottom = (CGSGame::kStartY + 7) / CLevel::kTileSize;
        bool blocked = false;
        for (int x = left; x <= right; ++x)
            for (int y = top; y <= bottom; ++y)
                blocked = blocked || (x < level.width && y < level.height && level.GetTile(x, y) > 1);
        if (blocked)
            warnings.push_back("the ship's start (x=" + std::to_string(CGSGame::kStartX) + " y=" +
                               std::to_string(CGSGame::kStartY) + ") lies in a wall: no ship can play this level");
    }

    // Bosses: the level ends when its boss dies; the first boss that holds the scroll is its end.
    std::map<int, int> bossesOfType;
    int firstHold = -1;
    for (const CUnit* u : level.pendingUnits) {
        if (u == nullptr) continue;
        const int x = u->startX + static_cast<int>(u->x);
        if (u->startX < 0 || u->startX > mapWidth || x > mapWidth + 160 || u->y < 0 || u->y >= mapHeight)
            warnings.push_back("unit of type " + std::to_string(u->type) + " at " + At(u) +
                               " lies outside the map (" + std::to_string(mapWidth) + " x " + std::to_string(mapHeight) +
                               " pixels)");
        if (IsBoss(u)) {
            ++bossesOfType[u->type];
            if (HoldsScroll(u) && (firstHold < 0 || u->startX < firstHold)) firstHold = u->startX;
        }
    }
    if (bossesOfType.empty()) warnings.push_back("the level has no boss: it cannot be finished");
    for (const auto& [type, count] : bossesOfType)
        if (count > 1)
            warnings.push_back(std::to_string(count) + " bosses of type " + std::to_string(type) +
                               ": the first one's death ends the level");

    // Checkpoints the scroll never gets to: past the map, past the boss, or behind a full wall.
    const int wall = FullWallColumn(level, (CGSGame::kStartX + 14) / CLevel::kTileSize + 1);
    for (const CUnit* u : level.pendingUnits) {
        if (u == nullptr || u->type != CUnit::TYPE_SAVESPOT) continue;
        std::string why;
        if (u->startX > mapWidth)
            why = "it lies past the end of the map";
        else if (firstHold >= 0 && u->startX > firstHold)
            why = "the scroll stops at the boss (x=" + std::to_string(firstHold) + ") before it";
        else if (wall >= 0 && u->startX + static_cast<int>(u->x) > wall * CLevel::kTileSize)
            why = "a wall across the whole play field at x=" + std::to_string(wall * CLevel::kTileSize) + " stands before it";
        if (!why.empty()) warnings.push_back("the checkpoint at x=" + std::to_string(u->startX) + " cannot be reached: " + why);
    }
    return warnings;
}

} // namespace LevelBot
