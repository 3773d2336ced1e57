/*
 * Moves and fires a satellite whose path comes from extra2, its look from extra1 and its firing
 * from extra3. Init turns these into a mode and timers. Update fires, moves by mode, and then lets
 * the mode timer switch between straight flight and loops. Segments in mode 6 are not moved here,
 * and their hits are passed on to the parent.
 */
#include "game/ESatellite.h"

#include "game/Level.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265f;
}

CESatellite::CESatellite() {
    type = TYPE_ESATELLITE;
    sprite = 27;
}

void CESatellite::Init() {
    hitBox = {1, 1, 13, 13};
    mode = 0;
    modeTimer = 1.0f;
    speed = 60;
    hp = 10;
    // 0 means a shot every 0.6 s, 1 means no shots, and other values are tenths of a second, so
    // 105 gives 10.5 s.
    if (extra3 == 0)
        fireTimer = 0.6f;
    else if (extra3 == 1)
        fireTimer = -1;
    else
        fireTimer = static_cast<float>(static_cast<uint32_t>(extra3)) * 0.1f;

    switch (extra2) {
    case 2:
        mode = 3;
        break;
    case 3:
        mode = 4;
        break;
    case 4:
        mode = 5;
        spiralLeft = 100;
        // A centre of (0, 0) counts as not given, so a creator must set the centre before calling
        // Init.
        centreFromStart = centreX == 0 && centreY == 0;
        break;
    case 5:
        mode = 6;
        break;
    default:
        mode = 0;
        break;
    }

    switch (extra1) {
    case 1:
        sprite = 32;
        hitBox = {1, 1, 10, 7};
        hp = 2;
        break;
    case 2:
        sprite = 55;
        break;
    case 3:
        sprite = 61;
        hp = 2;
        break;
    default:
        sprite = 27;
        break;
    }
}

void CESatellite::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);

    if (extra3 != 1) {
        fireTimer -= dt;
        if (fireTimer <= 0) {
            fireTimer += extra3 == 0 ? 0.6f : static_cast<float>(static_cast<uint32_t>(extra3)) * 0.1f;
            level->FireAimed(x, y, 30);
        }
    }

    switch (mode) {
    case 0:
        x -= speed * dt;
        break;
    case 1:
    case 2: {
        x = centreX;
        y = centreY;
        // The timer falls from 60 pi / speed to 0, which is one full turn of a 30 px circle at the
        // flying speed, about 3.14 s at speed 60. The angle runs from 270 to -90 degrees, so the
        // loop begins and ends at the point where it was entered.
        float a = 2 * kPi * modeTimer / (60 * kPi / speed) - kPi / 2;
        x += 30 * std::cos(a);
        if (mode == 1)
            y += 30 * std::sin(a);
        else
            y -= 30 * std::sin(a);
        break;
    }
    case 3:
        y -= speed * dt;
        if (y <= 10) {
            mode = 4;
            // Reflects the overshoot instead of losing it: a y of 8 becomes 12.
            y = 10 + (10 - y);
        }
        break;
    case 4:
        y += speed * dt;
        if (y >= 81) {
            mode = 3;
            y = 81 - (y - 81);
        }
        break;
    case 5: {
        if (centreFromStart) {
            // Start on the circle where it was placed, around a centre 45 px to its left.
            centreFromStart = false;
            centreX = x - 45;
            centreY = y;
            spiralAngle = 0;
        }
        // The centre drifts 100 px in total, 5 s at 20 px/s, and the last step is cut to fit. The
        // turning goes on after that.
        float step = std::min(spiralLeft, 20 * dt);
        spiralAngle += 30 * dt;
        centreX -= step;
        spiralLeft -= step;
        x = centreX + 45 * std::cos(spiralAngle * kPi / 180);
        y = centreY + 45 * std::sin(spiralAngle * kPi / 180);
        break;
    }
    default:
        break;
    }

    modeTimer -= dt;
    if (modeTimer <= 0) {
        if (mode == 0) {
            if (extra2 == 0 || extra2 == 1) {
                savedX = x;
                savedY = y;
                centreX = x;
                centreY = extra2 == 0 ? y + 30 : y - 30;
                mode = extra2 == 0 ? 1 : 2;
            }
            // Also renewed when no loop begins, so a mode 0 satellite with another extra2 just
            // keeps flying left.
            modeTimer = 60 * kPi / speed;
        } else if (mode == 1 || mode == 2) {
            // Returning to the saved point stops loop rounding from adding up.
            x = savedX;
            y = savedY;
            modeTimer = 1;
            mode = 0;
        }
    }

    // A worm's segment follows its worm even off the screen; the worm decides when it ends.
    if (!(mode == 6 && parent)) LeaveScreenTest(level);
}

bool CESatellite::OnDestroyed(CLevel* level) {
    if (mode != 6) return true;
    // A worm segment survives; its worm counts the hit.
    level->SpawnExplosion(this, false, false);
    if (parent) parent->OnChildRemoved(this);
    return false;
}
