#pragma once
// Process-wide game data shared by the world, the units and the states: the tile pictures, the
// sprite sections, the game-event handler, and the application's services the play field uses
// (sound effects, music, the player's controls). The application fills it at start-up; tests fill
// what they need.

#include "Common/Grafik/Image.h"
#include "framework/Events.h"
#include "game/GameEvent.h"
#include "game/GameHost.h"

class CGameData {
  public:
    static constexpr int kTileCount = 132;
    static constexpr int kSectionCount = 74;

    Nuvo::Graphic::Image tiles[kTileCount];        // 7x7, opaque, by tile number
    Nuvo::Graphic::Image sections[kSectionCount];  // sprite sections, by section id
    Nuvo::EventHandler<Vantor::tGameEvent> events; // game events from the world to the play state
    Vantor::IGameHost* host = nullptr;             // not owned; null: silent, no input

    // The picture of a tile or a section, or null for a number outside the tables.
    Nuvo::Graphic::Image* Tile(int number);
    Nuvo::Graphic::Image* Section(int id);
};

CGameData& GameData();
