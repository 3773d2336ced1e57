/*
 * Runs a boss with two lives and a ring of satellites. OnSpawn creates the ring, whose members
 * then move and fire by themselves. The first OnDestroyed call sets exposed and returns false to
 * keep the unit. That flag stops the shell from being drawn, starts the firing in Update and lets
 * the next destruction go through.
 */
#include "game/EBrain.h"

#include "game/BossApproach.h"
#include "game/ESatellite.h"
#include "game/Explosion.h"
#include "game/Level.h"
#include "platform/Random.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPi = 3.14159265358979f;

float Radians(float degrees) {
    return degrees * kPi / 180.0f;
}

// A large explosion at (ex, ey), silent unless asked, starting after `delay` seconds.
void Explode(CLevel* level, const CUnit* at, float ex, float ey, bool withSound, float delay) {
    CUnit* e = level->SpawnExplosion(at, false, !withSound);
    e->x = ex;
    e->y = ey;
    if (delay > 0) {
        CExplosion* boom = static_cast<CExplosion*>(e);
        boom->delay = delay;
        boom->noCollide = true;  // invisible until it starts
        boom->lifeTime += delay; // the whole animation still plays after the wait
    }
}

} // namespace

CEBrain::CEBrain() {
    type = TYPE_EBRAIN;
    sprite = 39;
    hp = 30;
    circleHit = true;
    radius = 29;
}

void CEBrain::Init() {
    flags = HoldScroll | Boss;
    hitBox = {0, 0, 58, 58};
    approach = 100;
}

void CEBrain::Draw(CLevel* level, Nuvo::Graphic::GFXPage* page) {
    // Drawn first, so the unit's own picture lies over the shell.
    if (!exposed) DrawSection(level, page, kSpriteShell);
    CUnit::Draw(level, page);
}

void CEBrain::OnSpawn(CLevel* level) {
    x += 20;
    for (int i = 0; i < kRingSize; ++i) {
        // Twenty steps of 18 degrees close the circle; member 5 sits at 90 degrees, at y + 45.
        float a = Radians(static_cast<float>(i) * 18.0f);
        CESatellite* sat = new CESatellite();
        sat->x = x + 45 * std::cos(a);
        sat->y = y + 45 * std::sin(a);
        // extra2, extra3 and the centre must be set before Init, which reads them to choose the
        // spiral mode and to see that a centre was given.
        sat->extra2 = 4; // spiral around the brain
        sat->extra3 = 105;
        sat->centreX = x;
        sat->centreY = y;
        sat->spiralAngle = static_cast<float>(i) * 18.0f;
        level->units.push_back(sat);
        sat->Init();
        // One after another: each member fires 0.525 s after the one before.
        sat->fireTimer = 105.0f * static_cast<float>(i) * 0.1f / 20.0f;
    }
}

void CEBrain::Update(CLevel* level, float dt) {
    BossApproachStep(approach, x, dt);
    CUnit::Update(level, dt);
    if (exposed) {
        fireTimer -= dt;
        if (fireTimer <= 0) {
            fireTimer += 0.9f;
            level->FireAimed(x, y, 30);
        }
    }
    LeaveScreenTest(level);
}

bool CEBrain::OnDestroyed(CLevel* level) {
    if (!exposed) {
        exposed = true;
        // Fresh hit points go with the false result, and the hit test changes from the circle to
        // the smaller box.
        hp = 120;
        circleHit = false;
        hitBox = {2, 2, 37, 23};
        for (int i = 0; i < 15; ++i) {
            float a = Radians(static_cast<float>(i) * 24.0f);
            Explode(level, this, x + 29 * std::cos(a), y + 29 * std::sin(a), i == 0, 0);
        }
        return false;
    }
    // Five groups of five at distances 5, 8, 11, 14 and 17 px, each group 0.2 s after the one
    // before. Only the very first explosion has sound.
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            float a = Radians(static_cast<float>(platform::Random() % 360));
            float d = 5.0f + 3.0f * static_cast<float>(i);
            Explode(level, this, x + d * std::cos(a), y + d * std::sin(a), i == 0 && j == 0,
                    0.2f * static_cast<float>(i));
        }
    }
    return true;
}
