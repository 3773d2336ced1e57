/*
 * Moves a bullet at constant velocity; only x ends its flight, so one above or below the view
 * lives on.
 */
#include "game/Shot.h"

#include "game/Level.h"

CShot::CShot(float velocityX, float velocityY) {
    vx = velocityX;
    vy = velocityY;
    type = TYPE_SHOT;
    hp = 1;
    hitBox = {1, 1, 5, 2};
    sprite = 2;
}

void CShot::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    y += vy * dt;
    x += vx * dt;
    if (x >= level->scrollX + 165 || x <= level->scrollX - 15) remove = true;
}
