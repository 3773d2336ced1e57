/*
 * Sets up a checkpoint one pixel wide and 91 high, dropped once it scrolls off to the left.
 */
#include "game/SaveSpot.h"

#include "game/Level.h"

CSaveSpot::CSaveSpot() {
    type = TYPE_SAVESPOT;
    sprite = 38;
    hitBox = {0, 0, 1, 91};
}

void CSaveSpot::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    LeaveScreenTest(level);
}
