/*
 * Runs an enemy whose looks, hit box and reactions all hang on extra1. Init sets up the variant,
 * Update moves its animation on, and OnHit and OnDestroyed fire bullets for the variants that have
 * an answer.
 */
#include "game/EAmoeba.h"

#include "game/Level.h"

#include <cmath>

CEAmoeba::CEAmoeba() {
    type = TYPE_EAMOEBA;
    sprite = 47;
    hp = 10;
}

void CEAmoeba::Init() {
    // extra1 must be set before this runs. Variants that set no hp here keep the 10 from the
    // constructor.
    switch (extra1) {
    case 0:
        sprite = 47;
        hitBox = {0, 0, 14, 14};
        break;
    case 1:
        sprite = 49;
        hitBox = {0, 0, 8, 32};
        hp = 25;
        break;
    case 2:
        sprite = 56;
        hitBox = {0, 0, 12, 20};
        hp = 1;
        break;
    case 3:
        sprite = 57;
        hitBox = {0, 0, 12, 20};
        hp = 1;
        break;
    case 4:
        sprite = 66;
        hitBox = {0, 0, 2, 16};
        invulnerable = true;
        break;
    default:
        sprite = 47;
        hitBox = {0, 0, 10, 10};
        break;
    }
}

void CEAmoeba::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    animTimer += dt;
    if (extra1 == 4) {
        if (animTimer >= 4) animTimer -= 4;
        if (animTimer >= 2) {
            noCollide = true; // switched off: invisible and harmless
        } else {
            noCollide = false;
            // Three pictures of 0.05 s each: at animTimer 0.37 the remainder is 0.07, which shows
            // 67.
            float m = std::fmod(animTimer, 0.15f);
            sprite = m <= 0.05f ? 66 : (m <= 0.1f ? 67 : 68);
        }
    } else {
        // Subtracting the period instead of setting 0 keeps the time that ran over.
        if (animTimer >= 2) animTimer -= 2;
        if (extra1 == 1)
            sprite = animTimer >= 1 ? 50 : 49;
        else if (extra1 == 0)
            sprite = animTimer >= 1 ? 48 : 47;
    }
    LeaveScreenTest(level);
}

void CEAmoeba::OnHit(CLevel* level, CUnit*) {
    if (extra1 != 0) return;
    static const float kDiagonal[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    static const float kCross[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const float(*dirs)[2] = crossPattern ? kCross : kDiagonal;
    for (int i = 0; i < 4; ++i)
        level->FireShot(x, y, dirs[i][0], dirs[i][1], 30);
    crossPattern = !crossPattern;
}

bool CEAmoeba::OnDestroyed(CLevel* level) {
    if (extra1 == 2 || extra1 == 3) {
        float oy = extra1 == 2 ? y - 4 : y + 8;
        for (int i = 0; i < 20; ++i) {
            // Twenty steps of 18 degrees close the full circle; step 0 points to (-1, 0) and step
            // 5 to (0, 1).
            float a = static_cast<float>(i * 18) * 3.14159265f / 180.0f;
            level->FireShot(x, oy, -std::cos(a), std::sin(a), 30);
        }
    }
    return true;
}
