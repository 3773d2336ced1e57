#pragma once
// Helpers of the boss tests: spawning a boss the way the world does, shooting at a unit, and a
// scripted fight that runs a level until the level-done event.

#include "GameTestSupport.h"

#include "game/Player.h"
#include "game/Shot.h"

#include <functional>
#include <vector>

// Puts a boss into the pending list at the right edge of the view and lets the world spawn it.
template <class T> T* SpawnBoss(CLevel& level, int type, float y, int hp = -1) {
    T* boss = static_cast<T*>(CreateUnit(type));
    boss->startX = static_cast<int32_t>(level.scrollX);
    boss->x = 160;
    boss->y = y;
    if (hp >= 0) boss->hp = hp;
    boss->Init();
    level.pendingUnits.push_back(boss);
    level.Update(0.0f);
    return boss;
}

// A player shot touching `target` at once: the world's contact rules in both directions.
inline CShot* ShootAt(CLevel& level, CUnit* target, int damage = 1) {
    CShot* shot = new CShot(100, 0);
    shot->x = target->x;
    shot->y = target->y;
    shot->hp = damage;
    level.units.push_back(shot);
    level.HandleContact(shot, target);
    level.HandleContact(target, shot);
    return shot;
}

inline int CountSprite(const CLevel& level, int type, int sprite) {
    int n = 0;
    for (const CUnit* u : level.units)
        n += u->type == type && u->sprite == sprite && !u->remove;
    return n;
}

template <class T> std::vector<T*> All(const CLevel& level, int type) {
    std::vector<T*> out;
    for (CUnit* u : level.units)
        if (u->type == type && !u->remove) out.push_back(static_cast<T*>(u));
    return out;
}

inline void RunFor(CLevel& level, float seconds, float dt = 1.0f / 60) {
    for (float t = 0; t < seconds; t += dt)
        level.Update(dt);
}

// A ship that cannot die (the Shift cheat) at the left of the view, firing.
inline CPlayer* AddCheatingShip(CLevel& level, GameFixture& fx, float y = 45) {
    CPlayer* ship = new CPlayer();
    ship->x = level.scrollX + 20;
    ship->y = y;
    level.units.push_back(ship);
    level.player = ship;
    fx.host.shift = true;
    fx.host.held = {Vantor::CONTROL_FIRE};
    return ship;
}

// Steers the ship towards height y (a little dead zone), keeping fire held.
inline void SteerTo(GameFixture& fx, const CUnit* ship, float y) {
    fx.host.held = {Vantor::CONTROL_FIRE};
    if (y < ship->y - 1) fx.host.held.insert(Vantor::CONTROL_UP);
    if (y > ship->y + 1) fx.host.held.insert(Vantor::CONTROL_DOWN);
}
