/*
 * Counts down to the next shell, and aims it left or right by the player's x at that moment.
 */
#include "game/EArtillery.h"

#include "game/EShot.h"
#include "game/Level.h"

CEArtillery::CEArtillery() {
    type = TYPE_EARTILLERY;
    sprite = 43;
    hitBox = {1, 1, 11, 11};
    hp = 15;
}

void CEArtillery::Update(CLevel* level, float dt) {
    fireTimer -= dt;
    if (fireTimer <= 0) {
        // Adding keeps the overshoot: a timer at -0.02 restarts at 1.58.
        fireTimer += 1.6f;
        CEShot* shell = new CEShot(80);
        shell->y = y - 2;
        shell->sprite = 44;
        shell->hitBox = {1, 1, 17, 7};
        // Without a player the target is the gun's own x, so the shell goes right.
        float targetX = level->player ? level->player->x : x;
        if (x > targetX) {
            shell->x = x - 10;
            shell->dirX = -1;
        } else {
            shell->x = x + 10;
            shell->dirX = 1;
        }
        shell->dirY = 0;
        level->units.push_back(shell);
    }
    CUnit::Update(level, dt);
    LeaveScreenTest(level);
}
