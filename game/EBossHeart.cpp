/*
 * Builds four worms when the heart spawns and sends them into the level one after another. Update
 * finishes the approach first, then calls Launch whenever no worm is active. A worm stays in its
 * slot while it runs, and activeWorm marks it as out. OnChildRemoved empties the slot of a lost
 * worm and removes the heart after the last one.
 */
#include "game/EBossHeart.h"

#include "game/BossApproach.h"
#include "game/ESatellite.h"
#include "game/EWorm.h"
#include "game/Level.h"
#include "platform/Random.h"

#include <cstdlib>
#include <vector>

namespace {

// The start offset from the heart and the steps that OnSpawn copies into a worm's path.
struct tWormCourse {
    float offsetX, offsetY;
    std::vector<CEWorm::tStep> path;
};

// The table is built once, on the first call. The index is not checked and must lie between 0 and
// kWormCount - 1.
const tWormCourse& Course(int i) {
    static const tWormCourse courses[CEBossHeart::kWormCount] = {
        {-43,
         7,
         {{-22, -22}, {0, -15}, {15, -15}, {40, 0}, {10, -10}, {15, 0}, {15, 15}, {0, 12}, {-15, 15}}},
        {20,
         -22,
         {{12, -12},
          {0, -10},
          {-10, -10},
          {-40, 0},
          {-10, -10},
          {-15, 0},
          {-15, 15},
          {0, 5},
          {5, 5},
          {15, 0},
          {15, 15}}},
        {30, 22, {{12, -12}, {0, -10},   {-10, -10}, {0, -30}, {-5, -5}, {-10, -10}, {-40, 0}, {-15, 15},
                  {-15, 0},  {-15, 15},  {0, 30},    {5, 5},   {0, 5},   {5, 5},     {5, 0},   {5, -5},
                  {0, -25},  {-20, -20}, {0, -25},   {5, -5},  {5, 0},   {5, 5},     {0, 57},  {10, 10}}},
        {-43,
         7,
         {{-7, -7},
          {0, -15},
          {15, -15},
          {40, 0},
          {10, -10},
          {15, 0},
          {25, -25},
          {5, 0},
          {5, 5},
          {0, 45},
          {-25, 25}}},
    };
    return courses[i];
}

} // namespace

CEBossHeart::CEBossHeart() {
    type = TYPE_EBOSSHEART;
    sprite = 58;
    hp = 100;
    invulnerable = true;
}

CEBossHeart::~CEBossHeart() {
    for (CEWorm*& worm : worms) {
        // The running worm belongs to the world. So does one that has just finished its run and is
        // still waiting in the world's list to be handed back (its detach is still set); the world
        // deletes it with its segments.
        if (!worm || worm == activeWorm || worm->detach) continue;
        // The segments go first, because the list that names them is inside the worm.
        for (CESatellite* seg : worm->segments)
            delete seg;
        delete worm;
        worm = nullptr;
    }
}

void CEBossHeart::OnSpawn(CLevel*) {
    x += 40;
    flags |= HoldScroll | Boss;
    approach = 120;
    for (int i = 0; i < kWormCount; ++i) {
        CEWorm* worm = new CEWorm();
        for (int s = 0; s < kSegmentsPerWorm; ++s)
            worm->AddSegment();
        const tWormCourse& course = Course(i);
        worm->offsetX = course.offsetX;
        worm->offsetY = course.offsetY;
        worm->path = course.path;
        worms[i] = worm;
    }
    hitBox = {0, 3, 61, 50};
}

bool CEBossHeart::HasWorms() const {
    for (const CEWorm* worm : worms)
        if (worm) return true;
    return false;
}

void CEBossHeart::Launch(CLevel* level) {
    if (!HasWorms()) return; // nothing left to send (the heart is about to go)

    int slot;
    // Draws again until it hits a filled slot, so the remaining worms are equally likely
    // candidates. The HasWorms check above is what guarantees that the loop can end.
    do {
        slot = platform::Random() % kWormCount;
    } while (!worms[slot]);
    CEWorm* worm = worms[slot];
    activeWorm = worm;

    worm->progress = 0;
    worm->x = x + worm->offsetX;
    worm->y = y + worm->offsetY;
    worm->parent = this;
    level->units.push_back(worm);
    // Segments start at the heart itself, not at the worm's offset, and go to the front of the
    // list while the worm goes to the back. Clearing kReached keeps a mark from an earlier run out
    // of this one.
    for (CESatellite* seg : worm->segments) {
        seg->x = x;
        seg->y = y;
        seg->noCollide = true;
        seg->flags &= ~CEWorm::kReached;
        level->units.push_front(seg);
    }
}

void CEBossHeart::Update(CLevel* level, float dt) {
    // The update that brings the approach to 0 does not launch; the next one does.
    if (approach > 0)
        BossApproachStep(approach, x, dt);
    else if (approach == 0 && !activeWorm)
        Launch(level);
    CUnit::Update(level, dt);
    LeaveScreenTest(level);
}

// The same worm can be in a slot and in activeWorm, so both are cleared. A stale slot would let
// Launch or the destructor touch a deleted worm.
void CEBossHeart::ForgetUnit(const CUnit* gone) {
    CUnit::ForgetUnit(gone);
    if (activeWorm == gone) activeWorm = nullptr;
    for (CEWorm*& worm : worms)
        if (worm == gone) worm = nullptr;
}

void CEBossHeart::OnChildRemoved(CUnit* child) {
    // Only the running worm counts, so a repeated call for the same worm does nothing.
    if (!child || child != activeWorm) return;
    for (CEWorm*& worm : worms)
        if (worm == child) worm = nullptr;
    activeWorm = nullptr;
    if (!HasWorms()) remove = true;
}
