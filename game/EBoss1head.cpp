/*
 * Runs a four-part boss in which the sprite number decides what each unit does. The placed base
 * creates the head and guns in OnSpawn and gives them the same links. Update holds fire until the
 * approach has counted down to 0. OnDestroyed then uses the links to open the next stage, and
 * ForgetUnit drops links to units that are gone.
 */
#include "game/EBoss1head.h"

#include "game/BossApproach.h"
#include "game/Level.h"

namespace {

// Builds a part at an offset from the base and hands it to the level's list. The approach of 100
// matches the base's, so the parts slide in together.
CEBoss1head* MakePart(CLevel* level, const CEBoss1head& base, int sprite, float dx, float dy, tHitBox box,
                      int hp, uint32_t flags, bool invulnerable, float fireTimer) {
    CEBoss1head* part = new CEBoss1head();
    part->sprite = sprite;
    part->x = base.x + dx;
    part->y = base.y + dy;
    part->hitBox = box;
    part->hp = hp;
    part->flags |= flags;
    part->invulnerable = invulnerable;
    part->fireTimer = fireTimer;
    part->approach = 100;
    level->units.push_back(part);
    // Parts do not pass through the world's spawn step, so they count themselves as scroll holders.
    if (part->flags & CUnit::HoldScroll) level->scrollBlockers += 1;
    return part;
}

} // namespace

CEBoss1head::CEBoss1head() {
    type = TYPE_EBOSS1HEAD;
    sprite = kSpriteBase;
    hp = 100;
}

void CEBoss1head::Init() {
    hitBox = {0, 0, 35, 15};
}

void CEBoss1head::OnSpawn(CLevel* level) {
    x += 20;
    flags |= HoldScroll;
    approach = 100;

    head = MakePart(level, *this, kSpriteHead, 35, 0, {0, 0, 34, 39}, 100, HoldScroll | Boss, true, 0);
    upperGun = MakePart(level, *this, kSpriteUpperGun, 25, -22, {0, 0, 36, 5}, 50, HoldScroll, true, 0.6f);
    lowerGun = MakePart(level, *this, kSpriteLowerGun, 25, 22, {0, 0, 36, 5}, 50, HoldScroll, true, 0.6f);
    // The base already holds the three links. The loop gives them to the others, since a gun must
    // reach its twin and the head when it dies.
    for (CEBoss1head* part : {head, upperGun, lowerGun}) {
        part->head = head;
        part->upperGun = upperGun;
        part->lowerGun = lowerGun;
    }
}

void CEBoss1head::Update(CLevel* level, float dt) {
    BossApproachStep(approach, x, dt);
    if (approach == 0) {
        switch (sprite) {
        case kSpriteBase:
            fireTimer -= dt;
            if (fireTimer <= 0) {
                fireTimer += 1.2f;
                level->FireShot(x, y - 5, -1, 0, 140)->sprite = 37;
                level->FireShot(x, y + 6, -1, 0, 140)->sprite = 37;
            }
            break;
        case kSpriteUpperGun:
        case kSpriteLowerGun:
            fireTimer -= dt;
            if (fireTimer <= 0) {
                fireTimer += 1.2f;
                level->FireShot(x, y, -1, 0, 140)->sprite = 37;
            }
            break;
        case kSpriteHead:
            // The head's own links serve as the gun count. Its timer starts at 0, so it fires on
            // the first update after both are null.
            if (!upperGun && !lowerGun) {
                fireTimer -= dt;
                if (fireTimer <= 0) {
                    fireTimer += 0.9f;
                    level->FireAimed(x, y, 140);
                }
            }
            break;
        default:
            break;
        }
    }
    CUnit::Update(level, dt);
    LeaveScreenTest(level);
}

bool CEBoss1head::OnDestroyed(CLevel*) {
    switch (sprite) {
    case kSpriteBase:
        if (upperGun) upperGun->invulnerable = false;
        if (lowerGun) lowerGun->invulnerable = false;
        break;
    case kSpriteUpperGun:
    case kSpriteLowerGun: {
        bool upper = sprite == kSpriteUpperGun;
        // The twin is read before the links are cleared. If the upper gun dies first, other is the
        // lower gun and the head stays closed. When the lower gun dies later, its upperGun is
        // already null, so the head opens.
        CEBoss1head* other = upper ? lowerGun : upperGun;
        // Forget this gun in every part that stays behind.
        for (CEBoss1head* part : {this, head, other}) {
            if (!part) continue;
            (upper ? part->upperGun : part->lowerGun) = nullptr;
        }
        if (!other && head) head->invulnerable = false;
        break;
    }
    default:
        break;
    }
    return true;
}

void CEBoss1head::ForgetUnit(const CUnit* gone) {
    CUnit::ForgetUnit(gone);
    if (upperGun == gone) upperGun = nullptr;
    if (lowerGun == gone) lowerGun = nullptr;
    if (head == gone) head = nullptr;
}
