/*
 * Waits out an optional delay, then picks its sprite from the remaining lifetime; the end of the
 * delay switches collision on.
 */
#include "game/Explosion.h"

CExplosion::CExplosion() {
    type = TYPE_EXPLOSION;
    sprite = 5;
    lifeTime = 0.5f;
}

void CExplosion::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    if (delay > 0) {
        delay -= dt;
        if (delay <= 0) noCollide = false;
        return;
    }
    // The picture follows the remaining lifetime, in bands of 0.2 s.
    int base = small ? 16 : 6;
    // At 0.5 a large explosion shows sprite 7.
    float t = lifeTime;
    if (t < 0.2f)
        sprite = base + 3;
    else if (t < 0.4f)
        sprite = base + 2;
    else if (t < 0.6f)
        sprite = base + 1;
    else if (t < 0.8f)
        sprite = base;
}
