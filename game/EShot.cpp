/*
 * Moves a bullet along its direction, removes it outside fixed bounds around the view and flickers
 * the bolt sprites.
 */
#include "game/EShot.h"

#include "game/Level.h"
#include "platform/Random.h"

#include <cmath>
#include <cstdlib>

CEShot::CEShot(float shotSpeed) : speed(shotSpeed) {
    type = TYPE_ESHOT;
    hp = 1;
    hitBox = {1, 1, 2, 2};
    sprite = 26;
}

void CEShot::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);
    float ux = dirX, uy = dirY;
    float len = std::sqrt(dirX * dirX + dirY * dirY);
    // A zero direction skips the division and leaves the shot where it is.
    if (len != 0) {
        ux = dirX / len;
        uy = dirY / len;
    }
    y += speed * uy * dt;
    x += speed * ux * dt;
    if (x >= level->scrollX + 165 || x <= level->scrollX - 5 || y <= -5 || y >= 96) remove = true;
    if (sprite >= 71 && sprite <= 73) {
        flickerTimer += dt;
        if (flickerTimer >= 0.2f) {
            flickerTimer -= 0.2f;
            // Picks 71, 72 or 73, so the sprite stays within the tested range and the flicker
            // continues.
            sprite = 71 + platform::Random() % 3;
        }
    }
}
