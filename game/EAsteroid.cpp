/*
 * Moves a rock along a fixed drift and breaks a big one into four small ones. extra4 picks the
 * size, and extra2 and extra3 give the drift in steps of 3 units per second.
 */
#include "game/EAsteroid.h"

#include "game/Level.h"

#include <cmath>

CEAsteroid::CEAsteroid() {
    type = TYPE_EASTEROID;
    sprite = 14;
    hitBox = {1, 1, 9, 9};
    hp = 50;
}

void CEAsteroid::Init() {
    // Other values of extra4 keep the constructor's small rock with 50 hp.
    if (extra4 == 0) {
        big = false;
        sprite = 14;
        hitBox = {1, 1, 9, 9};
        hp = 5;
    } else if (extra4 == 1 || extra4 == 2) {
        big = true;
        sprite = 20;
        hitBox = {2, 2, 25, 25};
        hp = 20;
    }
}

void CEAsteroid::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    if (extra4 != 2) {
        bool second = std::fmod(age, 0.5f) >= 0.25f;
        if (big)
            sprite = second ? 20 : 21;
        else
            sprite = second ? 14 : 15;
    }
    y += static_cast<float>(extra3) * 3.0f * dt;
    x += static_cast<float>(extra2) * 3.0f * dt;
    LeaveScreenTest(level);
}

bool CEAsteroid::OnDestroyed(CLevel* level) {
    if (big) {
        // A drift of 3 makes 9 units per second on each axis.
        static const int kDrift[4][2] = {{-3, -3}, {3, -3}, {-3, 3}, {3, 3}};
        for (const auto& d : kDrift) {
            CEAsteroid* piece = new CEAsteroid();
            piece->x = x;
            piece->y = y;
            piece->extra4 = 0;
            piece->extra2 = d[0];
            piece->extra3 = d[1];
            // Init reads extra4, so it comes after the fields; 0 makes the piece small, and it
            // does not split again.
            piece->Init();
            level->units.push_back(piece);
        }
    }
    return true;
}
