/*
 * Holds the one shared CGameData, built at the first call, and returns null for picture numbers
 * outside its tables.
 */
#include "game/GameData.h"

CGameData& GameData() {
    static CGameData data;
    return data;
}

Nuvo::Graphic::Image* CGameData::Tile(int number) {
    if (number < 0 || number >= kTileCount) return nullptr;
    return &tiles[number];
}

Nuvo::Graphic::Image* CGameData::Section(int id) {
    if (id < 0 || id >= kSectionCount) return nullptr;
    return &sections[id];
}
