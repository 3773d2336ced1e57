/*
 * Moves teeth up and down around a home row that Init derives from the placed position. Two kinds
 * swing endlessly. The other two lie dormant until the ship is near, make one thrust and are
 * removed.
 */
#include "game/ETooth.h"

#include "game/Level.h"

#include <cmath>

namespace {
constexpr float kDegToRad = 3.14159265f / 180.0f;
}

CETooth::CETooth() {
    type = TYPE_ETOOTH;
    sprite = 51;
    invulnerable = true;
    dormant = true;
    phase = 0;
}

void CETooth::Init() {
    homeX = x;
    homeY = y;
    flags = BehindTiles;
    // extra2 counts quarter turns, so 2 starts the swing at 180 degrees.
    phase += static_cast<float>(static_cast<uint32_t>(extra2)) * 90.0f;
    switch (extra1) {
    case 1:
        sprite = 52;
        homeY += 24;
        hitBox = {1, 8, 6, 48};
        dormant = false;
        break;
    case 2:
        sprite = 53;
        hp = 100;
        homeY += 24;
        hitBox = {2, 2, 40, 20};
        break;
    case 3:
        sprite = 54;
        hp = 100;
        homeY -= 24;
        hitBox = {2, 0, 40, 18};
        break;
    default:
        homeY -= 24;
        hitBox = {1, 0, 6, 40};
        dormant = false;
        break;
    }
}

void CETooth::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    if (dormant) {
        // Also true once the ship has passed to the right.
        if (level->player && x - level->player->x <= 30) {
            if (sprite == 53) {
                // From 180 to 360 degrees the sine is negative, so this tooth rises 14 px and
                // returns in about 1.3 s. Sprite 54 uses the positive half and moves down.
                phase = 180;
                homeY -= 24;
            } else if (sprite == 54) {
                homeY += 24;
            }
            dormant = false;
        }
    } else if (sprite == 53 || sprite == 54) {
        y = homeY + 14.0f * std::sin(phase * kDegToRad);
        phase += 140.0f * dt;
        if ((sprite == 53 && phase >= 360) || (sprite == 54 && phase >= 180)) remove = true;
    } else {
        // Swings 24 px either side of home, one cycle in 4 s.
        y = homeY + 24.0f * std::cos(phase * kDegToRad);
        phase += 90.0f * dt;
        if (phase >= 360) phase -= 360;
    }
    LeaveScreenTest(level);
}
