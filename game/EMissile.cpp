/*
 * Keeps a missile waiting until the ship meets the launch condition for its extra1, then moves it
 * by kind. Rockets go straight up or down. Torpedoes first cover the height difference stored in
 * climb and then fly left.
 */
#include "game/EMissile.h"

#include "game/Level.h"

CEMissile::CEMissile() {
    type = TYPE_EMISSILE;
    sprite = 41;
}

void CEMissile::Init() {
    hitBox = {1, 0, 8, 18};
    hp = 3;
    switch (extra1) {
    case 1:
        sprite = 42;
        break;
    case 2:
        sprite = 59;
        hp = 30;
        hitBox = {0, -1, 42, 9};
        break;
    case 3:
        sprite = 60;
        hp = 30;
        hitBox = {0, 3, 42, 13};
        break;
    default:
        sprite = 41;
        break;
    }
}

void CEMissile::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    const CUnit* ship = level->player;
    if (waiting) {
        bool launch = false;
        if (ship) {
            // A rocket at x 100 starts once the ship is past 80. Torpedoes look 60 px ahead and
            // also need the ship on their side. Other extra1 values never launch.
            if (extra1 == 0 || extra1 == 1)
                launch = ship->x > x - 20;
            else if (extra1 == 2)
                launch = ship->x > x - 60 && ship->y < y;
            else if (extra1 == 3)
                launch = ship->x > x - 60 && ship->y > y;
        }
        if (launch) {
            waiting = false;
            // Measured once: from y 80 with the ship at 50, climb is 30, or 1.5 s at 20 px/s.
            // Later ship movement is ignored.
            if (extra1 == 2 || extra1 == 3) climb = y - ship->y;
        }
    } else if (extra1 == 0) {
        y -= 50 * dt;
    } else if (extra1 == 1) {
        y += 50 * dt;
    } else {
        float d = 20 * dt;
        if (climb > 0) {
            // The last step is cut to what is left, so climb becomes exactly 0 and the leftward
            // flight can begin.
            if (climb - d <= 0) {
                y -= climb;
                climb = 0;
            } else {
                y -= d;
                climb -= d;
            }
        } else if (climb < 0) {
            if (climb + d >= 0) {
                y += -climb;
                climb = 0;
            } else {
                y += d;
                climb += d;
            }
        } else {
            x -= 80 * dt;
        }
    }
    if (x <= level->scrollX - 15 || y <= -20 || y >= 111) remove = true;
}
