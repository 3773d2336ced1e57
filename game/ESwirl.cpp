/*
 * Moves left at constant speed, showing sprite 4 and then 3 for a quarter second each.
 */
#include "game/ESwirl.h"

#include "game/Level.h"

#include <cmath>

CESwirl::CESwirl() {
    type = TYPE_ESWIRL;
    sprite = 3;
    hitBox = {1, 1, 11, 11};
    hp = 1;
}

void CESwirl::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    sprite = std::fmod(age, 0.5f) >= 0.25f ? 3 : 4;
    x -= dt * 60.0f;
    LeaveScreenTest(level);
}
