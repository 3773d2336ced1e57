/*
 * Moves an enemy left only while extra1 is 0, before the screen test sees its position.
 */
#include "game/EBorg.h"

#include "game/Level.h"

CEBorg::CEBorg() {
    type = TYPE_EBORG;
    sprite = 25;
    hp = 2;
}

void CEBorg::Init() {
    hitBox = {0, 0, 14, 14};
}

void CEBorg::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    if (extra1 == 0) x -= 30.0f * dt;
    LeaveScreenTest(level);
}
