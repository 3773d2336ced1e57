/*
 * Uses up whatever hits it, with an explosion in its place, and on every fifth hit swaps its own
 * sprite between 10 and 12.
 */
#include "game/Extra.h"

#include "game/Level.h"

CExtra::CExtra() {
    type = TYPE_EXTRA;
    sprite = 10;
    hitBox = {0, 0, 7, 9};
}

void CExtra::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    LeaveScreenTest(level);
}

void CExtra::OnHit(CLevel* level, CUnit* by) {
    level->SpawnExplosion(by, true, false);
    by->remove = true;
    hitCount += 1;
    while (hitCount > 4) {
        hitCount -= 5;
        if (sprite == 10)
            sprite = 12;
        else if (sprite == 12)
            sprite = 10;
    }
}
