/*
 * Moves left at 60 a second, or 30 when extra2 is 1, swapping sprites every quarter second.
 */
#include "game/Enemy.h"

#include "game/Level.h"

#include <cmath>

CEnemy::CEnemy() {
    type = TYPE_ENEMY;
    sprite = 3;
    hitBox = {1, 1, 11, 11};
    hp = 1;
}

void CEnemy::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    sprite = std::fmod(age, 0.5f) >= 0.25f ? 3 : 4;
    x -= dt * (extra2 == 1 ? 30.0f : 60.0f);
    LeaveScreenTest(level);
}
