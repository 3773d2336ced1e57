#include "BossTestSupport.h"

#include "game/EBossHeart.h"
#include "game/ESatellite.h"
#include "game/EWorm.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Runs until the heart has a worm out, at most `seconds`.
CEWorm* RunUntilLaunched(CLevel& level, CEBossHeart* heart, float seconds = 10) {
    for (float t = 0; t < seconds && !heart->activeWorm; t += 1.0f / 60)
        level.Update(1.0f / 60);
    return heart->activeWorm;
}

int SlotOf(const CEBossHeart* heart, const CEWorm* worm) {
    for (int i = 0; i < CEBossHeart::kWormCount; ++i)
        if (heart->worms[i] == worm) return i;
    return -1;
}

bool InUnits(const CLevel& level, const CUnit* u) {
    return std::find(level.units.begin(), level.units.end(), u) != level.units.end();
}

// Destroys every segment of a worm with ten single hits each.
void DestroyAllSegments(CLevel& level, CEWorm* worm) {
    std::vector<CESatellite*> segs = worm->segments;
    for (CESatellite* seg : segs)
        for (int hit = 0; hit < 10; ++hit)
            ShootAt(level, seg, 1);
}

} // namespace

TEST(BossHeart, SpawnBuildsFourWormsOfTwentySegmentsOnTheirCourses) {
    GameFixture fx;
    TestLevel level;
    CEBossHeart* heart = SpawnBoss<CEBossHeart>(level, CUnit::TYPE_EBOSSHEART, 50);
    EXPECT_EQ(fx.host.music.back(), "play:sounds\\boss.ogg");
    EXPECT_EQ(heart->flags, CUnit::HoldScroll | CUnit::Boss);
    EXPECT_TRUE(heart->invulnerable);
    EXPECT_FLOAT_EQ(heart->approach, 120);
    EXPECT_FLOAT_EQ(heart->x, 160 + 5 + 40);
    EXPECT_EQ(heart->hitBox.top, 3);
    EXPECT_EQ(heart->hitBox.right, 61);
    EXPECT_EQ(level.scrollBlockers, 1);
    const int pathLengths[4] = {9, 11, 24, 11};
    const float offsets[4][2] = {{-43, 7}, {20, -22}, {30, 22}, {-43, 7}};
    for (int i = 0; i < 4; ++i) {
        CEWorm* worm = heart->worms[i];
        ASSERT_NE(worm, nullptr);
        EXPECT_EQ(worm->segmentCount, 20);
        ASSERT_EQ(worm->segments.size(), 20u);
        EXPECT_EQ(static_cast<int>(worm->path.size()), pathLengths[i]);
        EXPECT_FLOAT_EQ(worm->offsetX, offsets[i][0]);
        EXPECT_FLOAT_EQ(worm->offsetY, offsets[i][1]);
        for (CESatellite* seg : worm->segments) {
            EXPECT_EQ(seg->sprite, 55);
            EXPECT_EQ(seg->hp, 10);
            EXPECT_EQ(seg->mode, 6);
            EXPECT_TRUE(seg->noCollide);
            EXPECT_EQ(seg->parent, worm);
        }
        EXPECT_FALSE(InUnits(level, worm)); // the heart holds them until it launches one
    }
    EXPECT_EQ(level.units.size(), 1u);
}

// A launched worm crawls out segment by segment 7 px apart, every segment that has passed the end
// of the course is harmless, and after the run the heart takes the worm back and sends another.
TEST(BossHeart, WormRunsItsCourseAndIsHandedBack) {
    GameFixture fx;
    TestLevel level;
    platform::SeedRandom(7);
    CEBossHeart* heart = SpawnBoss<CEBossHeart>(level, CUnit::TYPE_EBOSSHEART, 50);
    RunFor(level, 5.9f);
    EXPECT_EQ(heart->activeWorm, nullptr); // still approaching
    CEWorm* worm = RunUntilLaunched(level, heart, 1);
    ASSERT_NE(worm, nullptr);
    EXPECT_FLOAT_EQ(heart->approach, 0);
    EXPECT_EQ(worm->parent, heart);
    EXPECT_EQ(level.units.back(), worm);
    EXPECT_FLOAT_EQ(worm->x, heart->x + worm->offsetX);
    // The segments went to the front, the last one first.
    auto it = level.units.begin();
    for (int k = 19; k >= 0; --k, ++it)
        EXPECT_EQ(*it, worm->segments[k]);

    level.Update(0.1f); // 7 px along: the first two segments are out
    EXPECT_FALSE(worm->segments[0]->noCollide);
    EXPECT_FALSE(worm->segments[1]->noCollide);
    EXPECT_TRUE(worm->segments[2]->noCollide);
    EXPECT_NE(worm->segments[0]->flags & CEWorm::kReached, 0u);
    EXPECT_EQ(worm->segments[2]->flags & CEWorm::kReached, 0u);

    // Run until the head segment has left the course: it no longer collides.
    float course = 0;
    for (const CEWorm::tStep& s : worm->path)
        course += std::sqrt(static_cast<float>(s.dx * s.dx + s.dy * s.dy));
    while (worm->progress < course + 1)
        level.Update(1.0f / 60);
    EXPECT_TRUE(worm->segments[0]->noCollide);
    EXPECT_FALSE(worm->segments[19]->noCollide);

    // The end of the run: the worm and its segments leave the world's list, the heart keeps them.
    while (heart->activeWorm == worm)
        level.Update(1.0f / 60);
    level.Update(1.0f / 60);
    EXPECT_GE(SlotOf(heart, worm), 0);
    int inWorld = 0;
    for (CESatellite* seg : worm->segments)
        inWorld += InUnits(level, seg);
    if (heart->activeWorm != worm) {
        EXPECT_FALSE(InUnits(level, worm));
        EXPECT_EQ(inWorld, 0);
    } else {
        // The same worm was picked again: it is in the list exactly once.
        EXPECT_EQ(std::count(level.units.begin(), level.units.end(), worm), 1);
        EXPECT_EQ(inWorld, 20);
    }
    EXPECT_NE(heart->activeWorm, nullptr); // the next one is out at once
}

TEST(BossHeart, SegmentNeedsTenHitsAndStaysDestroyed) {
    GameFixture fx;
    TestLevel level;
    CEBossHeart* heart = SpawnBoss<CEBossHeart>(level, CUnit::TYPE_EBOSSHEART, 50);
    CEWorm* worm = RunUntilLaunched(level, heart);
    ASSERT_NE(worm, nullptr);
    RunFor(level, 0.2f);
    CESatellite* seg = worm->segments[0];
    ASSERT_FALSE(seg->noCollide);
    for (int hit = 1; hit <= 9; ++hit) {
        ShootAt(level, seg);
        EXPECT_FALSE(seg->segmentFlag) << hit;
    }
    int explosions = CountType(level, CUnit::TYPE_EXPLOSION);
    ShootAt(level, seg);
    EXPECT_TRUE(seg->segmentFlag);
    EXPECT_TRUE(seg->noCollide);
    EXPECT_FALSE(seg->remove); // it stays with its worm
    EXPECT_GT(CountType(level, CUnit::TYPE_EXPLOSION), explosions);
    level.Update(1.0f / 60);
    EXPECT_TRUE(seg->noCollide); // the worm keeps it out of play
    EXPECT_FALSE(worm->remove);
}

// A worm whose twenty segments are all destroyed is deleted and never sent again; the heart dies
// with its last worm and the level completes.
TEST(BossHeart, DestroyedWormsAreDeletedAndTheHeartDiesWithTheLast) {
    GameFixture fx;
    TestLevel level;
    platform::SeedRandom(3);
    CEBossHeart* heart = SpawnBoss<CEBossHeart>(level, CUnit::TYPE_EBOSSHEART, 50);
    std::vector<int> killedSlots;
    for (int round = 0; round < 4; ++round) {
        CEWorm* worm = RunUntilLaunched(level, heart);
        ASSERT_NE(worm, nullptr);
        int slot = SlotOf(heart, worm);
        ASSERT_GE(slot, 0);
        for (int dead : killedSlots)
            EXPECT_NE(slot, dead);
        DestroyAllSegments(level, worm);
        EXPECT_TRUE(worm->remove);
        level.Update(1.0f / 60);
        EXPECT_EQ(heart->worms[slot], nullptr);
        EXPECT_EQ(CountType(level, CUnit::TYPE_EWORM), 0);
        EXPECT_EQ(CountType(level, CUnit::TYPE_ESATELLITE), 0);
        killedSlots.push_back(slot);
        if (round < 3) {
            EXPECT_FALSE(heart->remove);
            EXPECT_FALSE(level.levelDone);
        }
    }
    level.Update(1.0f / 60);
    EXPECT_TRUE(level.levelDone);
    EXPECT_EQ(CountType(level, CUnit::TYPE_EBOSSHEART), 0);
    RunFor(level, 5.1f);
    EXPECT_GE(fx.Count(Vantor::GE_LEVEL_DONE), 1);
}

// Whoever holds the worms when the level goes away deletes them exactly once: clear the world at
// every moment of the fight (AddressSanitizer reports a double delete or a leak).
TEST(BossHeart, ClearingTheWorldAtAnyMomentFreesEveryUnitOnce) {
    GameFixture fx;
    platform::SeedRandom(11);
    for (int frames : {0, 1, 359, 360, 361, 600, 900, 1500}) {
        TestLevel level;
        CEBossHeart* heart = SpawnBoss<CEBossHeart>(level, CUnit::TYPE_EBOSSHEART, 50);
        for (int f = 0; f < frames; ++f)
            level.Update(1.0f / 60);
        (void)heart;
    }
    // Right after a run ended, while the worm still waits in the list to be handed back.
    for (int rounds = 1; rounds <= 3; ++rounds) {
        TestLevel level;
        CEBossHeart* heart = SpawnBoss<CEBossHeart>(level, CUnit::TYPE_EBOSSHEART, 50);
        for (int r = 0; r < rounds; ++r) {
            CEWorm* worm = RunUntilLaunched(level, heart);
            ASSERT_NE(worm, nullptr);
            while (heart->activeWorm == worm)
                level.Update(1.0f / 60);
        }
        EXPECT_TRUE(level.units.back()->detach);
    }
    // With one worm partly destroyed and one deleted.
    {
        TestLevel level;
        CEBossHeart* heart = SpawnBoss<CEBossHeart>(level, CUnit::TYPE_EBOSSHEART, 50);
        CEWorm* worm = RunUntilLaunched(level, heart);
        DestroyAllSegments(level, worm);
        level.Update(1.0f / 60);
        worm = RunUntilLaunched(level, heart);
        RunFor(level, 0.5f);
        for (int hit = 0; hit < 10; ++hit)
            ShootAt(level, worm->segments[0]);
        RunFor(level, 0.5f);
    }
    // A copy of the level shares the units and never deletes them.
    {
        TestLevel level;
        CEBossHeart* heart = SpawnBoss<CEBossHeart>(level, CUnit::TYPE_EBOSSHEART, 50);
        RunUntilLaunched(level, heart);
        auto copy = std::make_unique<CLevel>(level);
        copy.reset();
        RunFor(level, 0.5f);
    }
}

// The whole fight in the world: shots fired at every segment that is out, until the level is done.
TEST(BossHeart, FightUntilLevelDone) {
    GameFixture fx;
    TestLevel level(80);
    AddCheatingShip(level, fx);
    fx.host.held.clear();
    platform::SeedRandom(5);
    CUnit* heart = CreateUnit(CUnit::TYPE_EBOSSHEART);
    heart->startX = 20;
    heart->x = 160;
    heart->y = 50;
    heart->Init();
    level.pendingUnits.push_back(heart);
    level.Restart(0);

    const float dt = 1.0f / 60;
    for (int frame = 0; frame < 60 * 600 && fx.Count(Vantor::GE_LEVEL_DONE) == 0; ++frame) {
        if (frame % 6 == 0) {
            std::vector<CUnit*> targets;
            for (CUnit* u : level.units)
                if (u->type == CUnit::TYPE_ESATELLITE && !u->noCollide && !u->remove) targets.push_back(u);
            for (CUnit* t : targets) {
                CShot* shot = new CShot(100, 0);
                shot->x = t->x - 3;
                shot->y = t->y;
                level.units.push_back(shot);
            }
        }
        level.Update(dt);
    }
    EXPECT_EQ(fx.Count(Vantor::GE_LEVEL_DONE), 1);
    EXPECT_EQ(CountType(level, CUnit::TYPE_EBOSSHEART), 0);
    EXPECT_EQ(CountType(level, CUnit::TYPE_EWORM), 0);
}
