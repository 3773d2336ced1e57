// Bosses whose parts leave the screen, several bosses at once and worms placed on their own: no
// unit is touched after it was deleted and none is lost (AddressSanitizer reports both).

#include "BossTestSupport.h"

#include "game/EBossHeart.h"
#include "game/ESatellite.h"
#include "game/EWorm.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

CUnit* Place(CLevel& level, int type, int startX, float x, float y) {
    CUnit* u = CreateUnit(type);
    u->startX = startX;
    u->x = x;
    u->y = y;
    u->Init();
    level.pendingUnits.push_back(u);
    return u;
}

// Shoots every unit that can be hit, as a ship firing at everything would.
void ShootEverything(CLevel& level) {
    std::vector<CUnit*> targets;
    for (CUnit* u : level.units)
        if (CLevel::IsEnemyKind(u) && !u->noCollide && !u->remove) targets.push_back(u);
    for (CUnit* t : targets)
        ShootAt(level, t);
}

} // namespace

// A heart placed near the left edge sends its worms off the screen: they come back all the same,
// and nothing the player did not destroy is lost.
TEST(BossOwnership, HeartNearTheLeftEdgeKeepsItsWorms) {
    GameFixture fx;
    for (float storedX : {70.0f, 100.0f}) {
        TestLevel level(80);
        std::srand(7);
        CEBossHeart* heart = static_cast<CEBossHeart*>(Place(level, CUnit::TYPE_EBOSSHEART, 10, storedX, 50));
        level.Restart(0);
        RunFor(level, 60);
        ASSERT_FALSE(heart->remove);
        for (CEWorm* worm : heart->worms) {
            ASSERT_NE(worm, nullptr);
            EXPECT_EQ(worm->segments.size(), 20u);
            for (CESatellite* seg : worm->segments)
                EXPECT_EQ(seg->parent, worm);
        }
    }
}

// The heart beaten near the left edge, and a heart that leaves the screen with a worm out: the
// worms and their segments go with it, once.
TEST(BossOwnership, HeartLeavingTheScreenTakesItsWormsAlong) {
    GameFixture fx;
    for (int frames : {200, 400, 700}) {
        TestLevel level(80);
        std::srand(3);
        CEBossHeart* heart = static_cast<CEBossHeart*>(Place(level, CUnit::TYPE_EBOSSHEART, 10, 60, 50));
        level.Restart(0);
        for (int f = 0; f < frames; ++f)
            level.Update(1.0f / 60);
        heart->x = level.scrollX - 100; // off the screen: the world deletes it next frame
        RunFor(level, 30);
        EXPECT_EQ(CountType(level, CUnit::TYPE_EWORM), 0);
        EXPECT_EQ(CountType(level, CUnit::TYPE_ESATELLITE), 0);
    }
}

// A worm placed in a level on its own (the editor can place one) has no course and no heart: it is
// deleted, not dropped.
TEST(BossOwnership, WormPlacedDirectlyIsDeleted) {
    GameFixture fx;
    TestLevel level;
    Place(level, CUnit::TYPE_EWORM, 5, 80, 50);
    level.Restart(0);
    RunFor(level, 2);
    EXPECT_EQ(CountType(level, CUnit::TYPE_EWORM), 0);
}

// Every boss at once, in the middle and near the left edge, under fire until the fights end.
TEST(BossOwnership, SeveralBossesTogether) {
    GameFixture fx;
    for (float storedX : {0.0f, 30.0f, 90.0f}) {
        TestLevel level(80);
        AddCheatingShip(level, fx);
        std::srand(9);
        for (int type : {CUnit::TYPE_EBOSS1HEAD, CUnit::TYPE_EBOSSEYE, CUnit::TYPE_EBOSSHEART, CUnit::TYPE_EBRAIN,
                         CUnit::TYPE_EBOSSHEART, CUnit::TYPE_EWORM})
            Place(level, type, 10, storedX, 50);
        Place(level, CUnit::TYPE_EBOSS1HEAD, 12, storedX + 50, 30);
        level.Restart(0);
        for (int frame = 0; frame < 60 * 90; ++frame) {
            if (frame % 5 == 0) ShootEverything(level);
            level.Update(1.0f / 60);
        }
    }
}
