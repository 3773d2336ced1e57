/*
 * Counts a timer down and, every 0.9 s, measures the angle to the ship and fires an aimed shot if
 * it lies in the quadrant picked by extra1.
 */
#include "game/ETurret.h"

#include "game/Level.h"

#include <cmath>

CETurret::CETurret() {
    type = TYPE_ETURRET;
    sprite = 28;
    hitBox = {0, 0, 14, 14};
    hp = 4;
}

void CETurret::Init() {
    static const int kSprites[4] = {28, 30, 29, 31};
    hitBox = {0, 0, 14, 14};
    fireTimer = 0.9f;
    hp = 4;
    sprite = (extra1 >= 0 && extra1 <= 3) ? kSprites[extra1] : 28;
}

void CETurret::Update(CLevel* level, float dt) {
    static const float kCentres[4] = {135, 45, -135, -45};
    CUnit::Update(level, dt);
    fireTimer -= dt;
    if (fireTimer <= 0) {
        fireTimer += 0.9f;
        if (level->player && extra1 >= 0 && extra1 <= 3) {
            // 0 degrees: the ship straight to the right; +90: straight above.
            float a = std::atan2(y - level->player->y, level->player->x - x) * 180.0f / 3.14159265f;
            // Strictly less than 45 from the centre: with extra1 1 a ship at 80 degrees is shot
            // at, one at exactly 0 or 90 is not.
            if (std::fabs(a - kCentres[extra1]) < 45) level->FireAimed(x, y, 30);
        }
    }
    LeaveScreenTest(level);
}
