/*
 * Drives a boss made of an eye and a lid, two units of one class told apart by sprite. OnSpawn
 * sets up the eye and creates the lid, and Update moves both but lets only the eye fire. The lid
 * link is cleared when either the eye is destroyed or the lid is gone.
 */
#include "game/EBossEye.h"

#include "game/BossApproach.h"
#include "game/EShot.h"
#include "game/Level.h"

CEBossEye::CEBossEye() {
    type = TYPE_EBOSSEYE;
    sprite = kSpriteEye;
    hp = 50;
}

void CEBossEye::Init() {
    hitBox = {0, 0, 35, 15};
}

void CEBossEye::OnSpawn(CLevel* level) {
    flags |= HoldScroll | Boss;
    approach = 54;
    circleHit = true;
    radius = 15;
    invulnerable = true;
    x += 20;

    // Copied after the 20 px shift and with the same approach, so the lid stays aligned with the
    // eye.
    CEBossEye* part = new CEBossEye();
    part->x = x;
    part->y = y;
    part->sprite = kSpriteLid;
    part->approach = 54;
    part->flags |= HoldScroll;
    level->units.push_back(part);
    level->scrollBlockers += 1; // created here, so not counted by the world's spawn step
    lid = part;

    hp = 20;
}

void CEBossEye::Update(CLevel* level, float dt) {
    BossApproachStep(approach, x, dt);
    if (approach == 0 && sprite == kSpriteEye) {
        // Aim from the eye's centre; without a ship (the editor) everything goes left.
        float aimX = -1, aimY = 0;
        if (level->player) {
            // The length does not matter, because CEShot normalises it: (-60, 80) becomes (-0.6,
            // 0.8).
            aimX = level->player->x - x;
            aimY = level->player->y - y;
        }

        // The first bolt comes 2 s after the approach ends. The aimed shots start at once, as
        // their timer begins at 0.
        boltTimer -= dt;
        if (boltTimer <= 0) {
            boltTimer += 2.7f;
            CEShot* bolt = new CEShot(60);
            bolt->x = x - 21;
            bolt->y = y;
            bolt->dirX = aimX;
            bolt->dirY = aimY;
            bolt->sprite = kSpriteBolt;
            bolt->hitBox = {0, 0, 11, 11};
            // A returnable bolt keeps its start point where other shots keep a velocity.
            bolt->vx = bolt->x;
            bolt->vy = bolt->y;
            level->units.push_back(bolt);
        }

        aimTimer -= dt;
        if (aimTimer <= 0) {
            aimTimer += 0.8f;
            level->FireShot(x - 19, y, aimX, aimY, 110)->sprite = 26;
        }
    }
    CUnit::Update(level, dt);
    LeaveScreenTest(level);
}

bool CEBossEye::OnDestroyed(CLevel*) {
    if (lid) {
        lid->remove = true;
        lid = nullptr;
    }
    return true;
}

void CEBossEye::ForgetUnit(const CUnit* gone) {
    CUnit::ForgetUnit(gone);
    if (lid == gone) lid = nullptr;
}
