#pragma once
// The record the world sends to the play state when something happens on the play field.

#include <cstdint>
#include <string>

namespace Vantor {

enum GameEventType : int32_t {
    GE_SCORE = 1,       // p1: points to add
    GE_PLAYER_DIED = 2, // p1: 0
    GE_CHECKPOINT = 3,  // p1: the save spot's startX
    GE_LEVEL_DONE = 4,  // p1: 0
    GE_WEAPON_UP = 5,   // p1: the player's current weapon index
    GE_SPEED_UP = 6,    // p1: 0
};

struct tGameEvent {
    int32_t p1 = 0; // only the first parameter carries a value
    int32_t p2 = 0;
    int32_t p3 = 0;
    int32_t p4 = 0;
    std::string text;
    int32_t type = 0;
};

} // namespace Vantor
