/*
 * Builds the ship and turns control input into movement, volleys and weapon changes. Each Update
 * advances the age, flips the sprite and runs down the cooldown, then moves, fires and switches
 * weapon, in that order. A switch therefore takes effect with the next volley. Fire looks up the
 * row of kPatterns for the current weapon and its level and adds those shots to the level.
 */
#include "game/Player.h"

#include "game/GameData.h"
#include "game/Level.h"
#include "game/Shot.h"

#include <cmath>

namespace {

struct ShotPattern {
    float dx, dy; // offset from the ship
    float vx, vy; // velocity
    int sprite;   // 0 = the plain shot
};

// Volleys by weapon and level, in firing order; a row ends at the first entry with vx == 0.
constexpr ShotPattern kPatterns[3][4][5] = {
    {
        // VULCAN
        {{10, 0, 100, 0, 0}},
        {{10, -1, 100, 0, 0}, {10, 1, 100, 0, 0}},
        {{10, -1, 120, 0, 0}, {10, 1, 120, 0, 0}, {14, 0, 120, 0, 0}},
        {{10, -3, 120, 0, 0}, {12, -1, 120, 0, 0}, {12, 1, 120, 0, 0}, {10, 3, 120, 0, 0}},
    },
    {
        // BURST
        {{10, 0, 100, 0, 0}},
        {{15, -2, 100, -20, 0}, {15, 2, 100, 20, 0}},
        {{10, -1, 120, 0, 0}, {10, 1, 120, -30, 0}, {14, 0, 120, 30, 0}},
        {{10, -3, 120, -50, 0}, {12, -1, 130, -30, 0}, {12, 1, 130, 30, 0}, {10, 3, 120, 50, 0}},
    },
    {
        // CLOUD
        {{10, 0, 100, 0, 0}},
        {{10, 0, 100, 0, 0}, {10, 4, 100, 100, 46}},
        {{10, 0, 100, 0, 0}, {10, -4, 100, -100, 45}, {10, 4, 100, 100, 46}},
        {{10, 0, 100, 0, 0}, {10, -4, 100, -100, 45}, {10, 4, 100, 100, 46}, {-10, 0, -80, 0, 0}},
    },
};

} // namespace

CPlayer::CPlayer() {
    type = TYPE_PLAYER;
    sprite = 0;
    hitBox = {1, 1, 13, 8};
    scrollsWithScreen = true;
}

void CPlayer::WeaponUp() {
    // Only the selected weapon gains a level; 3 is the last row of kPatterns.
    if (weapon < 0 || weapon > 2) return;
    if (weaponLevel[weapon] < 3) weaponLevel[weapon] += 1;
}

// Three steps at most, so speed goes from 30 to 60 pixels per second.
void CPlayer::SpeedUp() {
    if (speedLevel < 3) {
        speedLevel += 1;
        speed += 10;
    }
}

void CPlayer::Fire(CLevel* level) {
    // Both indexes are forced into the table's range: an unknown weapon fires as weapon 0, and a
    // level of 7 fires as 3.
    int w = (weapon >= 0 && weapon <= 2) ? weapon : 0;
    int lvl = weaponLevel[w];
    lvl = lvl < 0 ? 0 : (lvl > 3 ? 3 : lvl);
    for (const ShotPattern& p : kPatterns[w][lvl]) {
        // Unused entries are zero-filled, so vx == 0 marks the end; a shot flying straight up or
        // down cannot be expressed here.
        if (p.vx == 0) break;
        CShot* shot = new CShot(p.vx, p.vy);
        shot->x = x + p.dx;
        shot->y = y + p.dy;
        if (p.sprite != 0) {
            shot->sprite = p.sprite;
            shot->hitBox = {1, 1, 4, 4};
        }
        level->units.push_back(shot);
    }
}

void CPlayer::Update(CLevel* level, float dt) {
    using namespace Vantor;
    CUnit::Update(level, dt);
    sprite = std::fmod(age, 0.5f) >= 0.25f ? 1 : 0;

    if (fireCooldown > 0) {
        fireCooldown -= dt;
        // Clears the overshoot, because firing below tests for exactly 0.
        if (fireCooldown <= 0) fireCooldown = 0;
    }

    IGameHost* host = GameData().host;
    auto held = [host](int control) { return host && host->ControlHeld(control); };
    auto pressed = [host](int control) { return host && host->ControlPressed(control); };

    // Horizontal limits move with the scroll: at scrollX 200 the ship stays between 212 and 345.
    float sx = level->scrollX;
    if (held(CONTROL_LEFT)) {
        x -= speed * dt;
        if (x < sx + 12) x = sx + 12;
    }
    if (held(CONTROL_RIGHT)) {
        x += speed * dt;
        if (x > sx + 145) x = sx + 145;
    }
    if (held(CONTROL_UP)) {
        y -= speed * dt;
        if (y < 5) y = 5;
    }
    if (held(CONTROL_DOWN)) {
        y += speed * dt;
        if (y >= 85) y = 85;
    }

    // held() is false without a host, so host is not null inside.
    if (held(CONTROL_FIRE) && fireCooldown == 0) {
        host->PlaySound(SOUND_SHOT);
        Fire(level);
        fireCooldown = 0.3f;
    }

    if (held(CONTROL_PREVWEAPON)) weapon = (weapon + 2) % 3;
    if (held(CONTROL_NEXTWEAPON)) weapon = (weapon + 1) % 3;
    if (pressed(CONTROL_WEAPON1)) weapon = 0;
    if (pressed(CONTROL_WEAPON2)) weapon = 1;
    if (pressed(CONTROL_WEAPON3)) weapon = 2;

    invulnerable = host && host->ShiftDown();
}
