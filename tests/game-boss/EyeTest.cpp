#include "BossTestSupport.h"

#include "game/EBossEye.h"
#include "game/EShot.h"

#include <gtest/gtest.h>

namespace {

// A returned bolt as the eye fires it: start point (eye x - 21, eye y) kept in vx, vy.
CEShot* Bolt(CLevel& level, const CEBossEye* eye, float x, float y) {
    CEShot* bolt = new CEShot(60);
    bolt->x = x;
    bolt->y = y;
    bolt->sprite = 71;
    bolt->hitBox = {0, 0, 11, 11};
    bolt->vx = eye->x - 21;
    bolt->vy = eye->y;
    level.units.push_back(bolt);
    return bolt;
}

} // namespace

TEST(BossEye, SpawnBuildsTheLidAndTheEyeFiresBoltsAndAimedShots) {
    GameFixture fx;
    TestLevel level;
    CPlayer* ship = AddCheatingShip(level, fx, 30);
    fx.host.held.clear();
    CEBossEye* eye = SpawnBoss<CEBossEye>(level, CUnit::TYPE_EBOSSEYE, 45, 50);
    ASSERT_NE(eye->lid, nullptr);
    CEBossEye* lid = eye->lid;
    EXPECT_EQ(eye->hp, 20);
    EXPECT_TRUE(eye->invulnerable);
    EXPECT_TRUE(eye->circleHit);
    EXPECT_FLOAT_EQ(eye->radius, 15);
    EXPECT_EQ(eye->flags, CUnit::HoldScroll | CUnit::Boss);
    EXPECT_EQ(lid->sprite, 70);
    EXPECT_EQ(lid->flags, CUnit::HoldScroll);
    EXPECT_FLOAT_EQ(lid->x, eye->x);
    EXPECT_EQ(level.scrollBlockers, 2);

    RunFor(level, 2.6f); // 54 px at 20 px/s
    EXPECT_EQ(CountType(level, CUnit::TYPE_ESHOT), 0);
    while (eye->approach > 0)
        level.Update(1.0f / 60); // the aimed shot comes at once
    EXPECT_FLOAT_EQ(lid->x, eye->x);
    ASSERT_EQ(CountSprite(level, CUnit::TYPE_ESHOT, 26), 1);
    CEShot* aimed = static_cast<CEShot*>(FindType(level, CUnit::TYPE_ESHOT));
    EXPECT_FLOAT_EQ(aimed->speed, 110);
    EXPECT_NEAR(aimed->dirX, ship->x - eye->x, 1e-3);
    EXPECT_NEAR(aimed->dirY, ship->y - eye->y, 1e-3);

    RunFor(level, 2.0f); // the first bolt 2 s after the approach
    CEShot* bolt = nullptr;
    for (CUnit* u : level.units)
        if (u->type == CUnit::TYPE_ESHOT && u->sprite >= 71 && u->sprite <= 73)
            bolt = static_cast<CEShot*>(u);
    ASSERT_NE(bolt, nullptr);
    EXPECT_FLOAT_EQ(bolt->speed, 60);
    EXPECT_FLOAT_EQ(bolt->vx, eye->x - 21);
    EXPECT_FLOAT_EQ(bolt->vy, eye->y);
    EXPECT_EQ(bolt->hitBox.right, 11);
}

TEST(BossEye, PlayerShotsNeverHurtTheEyeOrTheLid) {
    GameFixture fx;
    TestLevel level;
    CEBossEye* eye = SpawnBoss<CEBossEye>(level, CUnit::TYPE_EBOSSEYE, 45);
    CShot* shot = ShootAt(level, eye, 1000);
    EXPECT_TRUE(shot->remove);
    EXPECT_EQ(eye->hp, 20);
    EXPECT_FALSE(eye->remove);
    CShot* through = ShootAt(level, eye->lid, 1000);
    EXPECT_FALSE(through->remove); // passes through the lid
    EXPECT_FALSE(eye->lid->remove);
    EXPECT_EQ(fx.Score(), 0);
}

// Every bolt that reaches the eye costs one hit point and is answered by a fan of seven; the
// twentieth removes the eye and its lid and, after the fly-out, ends the level.
TEST(BossEye, TwentyReturnedBoltsDestroyItWithItsLid) {
    GameFixture fx;
    TestLevel level;
    CEBossEye* eye = SpawnBoss<CEBossEye>(level, CUnit::TYPE_EBOSSEYE, 45);
    CEBossEye* lid = eye->lid;
    for (int i = 1; i <= 20; ++i) {
        CEShot* bolt = Bolt(level, eye, eye->x, eye->y);
        int before = CountSprite(level, CUnit::TYPE_ESHOT, 26);
        level.HandleContact(bolt, eye);
        EXPECT_TRUE(bolt->remove);
        EXPECT_EQ(eye->hp, 20 - i);
        if (i < 20) {
            EXPECT_EQ(CountSprite(level, CUnit::TYPE_ESHOT, 26) - before, 7);
            EXPECT_FALSE(eye->remove);
        }
    }
    EXPECT_TRUE(eye->remove);
    EXPECT_TRUE(lid->remove);
    level.Update(0.01f);
    EXPECT_EQ(CountType(level, CUnit::TYPE_EBOSSEYE), 0);
    EXPECT_EQ(level.scrollBlockers, 0);
    EXPECT_TRUE(level.levelDone);
}

// A player shot turns a bolt back towards its start point; one that comes back from below passes
// the start point, misses the eye and flies on until it leaves the screen.
TEST(BossEye, ReturnedBoltThatMissesFliesOn) {
    GameFixture fx;
    TestLevel level;
    CEBossEye* eye = SpawnBoss<CEBossEye>(level, CUnit::TYPE_EBOSSEYE, 50);
    RunFor(level, 2.8f);
    ASSERT_FLOAT_EQ(eye->approach, 0);
    eye->boltTimer = eye->aimTimer = 100; // keep the eye quiet
    for (CUnit* u : level.units)
        if (u->type == CUnit::TYPE_ESHOT) u->remove = true;

    CEShot* bolt = Bolt(level, eye, eye->x - 21, eye->y + 30);
    bolt->dirX = -1; // on its way out
    ShootAt(level, bolt);
    EXPECT_FLOAT_EQ(bolt->dirX, 0);
    EXPECT_FLOAT_EQ(bolt->dirY, -30);

    bool passed = false;
    for (int frame = 0; frame < 600 && !bolt->remove; ++frame) {
        level.Update(1.0f / 60);
        if (!bolt->remove && bolt->y < eye->y - 5) passed = true;
    }
    EXPECT_TRUE(passed);
    EXPECT_EQ(eye->hp, 20);
    EXPECT_EQ(CountType(level, CUnit::TYPE_ESHOT), 0); // gone at the top edge
}

// The whole fight in the world: a ship level with the eye fires at the bolts coming at it, the
// returned bolts fly back into the eye.
TEST(BossEye, FightUntilLevelDone) {
    GameFixture fx;
    TestLevel level(80);
    CPlayer* ship = AddCheatingShip(level, fx);
    CUnit* eye = CreateUnit(CUnit::TYPE_EBOSSEYE);
    eye->startX = 20;
    eye->x = 160;
    eye->y = 45;
    eye->Init();
    level.pendingUnits.push_back(eye);
    level.Restart(0);

    for (int frame = 0; frame < 60 * 240 && fx.Count(Vantor::GE_LEVEL_DONE) == 0; ++frame) {
        SteerTo(fx, ship, 45);
        level.Update(1.0f / 60);
    }
    EXPECT_EQ(fx.Count(Vantor::GE_LEVEL_DONE), 1);
    EXPECT_EQ(fx.Count(Vantor::GE_PLAYER_DIED), 0);
    EXPECT_EQ(CountType(level, CUnit::TYPE_EBOSSEYE), 0);
}
