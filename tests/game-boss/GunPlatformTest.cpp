#include "BossTestSupport.h"

#include "game/EBoss1head.h"

#include <gtest/gtest.h>

namespace {

struct Platform {
    CEBoss1head* base;
    CEBoss1head* head;
    CEBoss1head* upper;
    CEBoss1head* lower;
};

Platform SpawnPlatform(CLevel& level) {
    Platform p{};
    p.base = SpawnBoss<CEBoss1head>(level, CUnit::TYPE_EBOSS1HEAD, 45, 30);
    p.head = p.base->head;
    p.upper = p.base->upperGun;
    p.lower = p.base->lowerGun;
    return p;
}

} // namespace

TEST(GunPlatform, BaseBuildsHeadAndGunsThatShareThePointersAndHoldTheScroll) {
    GameFixture fx;
    TestLevel level;
    Platform p = SpawnPlatform(level);
    ASSERT_NE(p.head, nullptr);
    ASSERT_NE(p.upper, nullptr);
    ASSERT_NE(p.lower, nullptr);
    EXPECT_EQ(fx.host.music.back(), "play:sounds\\boss.ogg"); // sprite 33 starts the boss music

    // The stored x is the left edge of the box on screen; OnSpawn then moves 20 further right.
    EXPECT_FLOAT_EQ(p.base->x, 160 + 17 + 20);
    EXPECT_EQ(level.scrollBlockers, 4);
    struct Expect {
        CEBoss1head* part;
        int sprite;
        float dx, dy;
        tHitBox box;
        int hp;
        uint32_t flags;
        bool invulnerable;
        float fireTimer;
    } table[] = {
        {p.base, 33, 0, 0, {0, 0, 35, 15}, 30, CUnit::HoldScroll, false, 0},
        {p.head, 36, 35, 0, {0, 0, 34, 39}, 100, CUnit::HoldScroll | CUnit::Boss, true, 0},
        {p.upper, 34, 25, -22, {0, 0, 36, 5}, 50, CUnit::HoldScroll, true, 0.6f},
        {p.lower, 35, 25, 22, {0, 0, 36, 5}, 50, CUnit::HoldScroll, true, 0.6f},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.sprite);
        EXPECT_EQ(e.part->sprite, e.sprite);
        EXPECT_FLOAT_EQ(e.part->x, p.base->x + e.dx);
        EXPECT_FLOAT_EQ(e.part->y, p.base->y + e.dy);
        EXPECT_EQ(e.part->hitBox.right, e.box.right);
        EXPECT_EQ(e.part->hitBox.bottom, e.box.bottom);
        EXPECT_EQ(e.part->hp, e.hp);
        EXPECT_EQ(e.part->flags, e.flags);
        EXPECT_EQ(e.part->invulnerable, e.invulnerable);
        EXPECT_FLOAT_EQ(e.part->fireTimer, e.fireTimer);
        EXPECT_FLOAT_EQ(e.part->approach, 100);
        EXPECT_EQ(e.part->head, p.head);
        EXPECT_EQ(e.part->upperGun, p.upper);
        EXPECT_EQ(e.part->lowerGun, p.lower);
    }

    // The view stands while the parts live; they drift 100 px left at 20 px/s and only then fire.
    float startX = p.base->x;
    RunFor(level, 4.9f);
    EXPECT_EQ(CountType(level, CUnit::TYPE_ESHOT), 0);
    EXPECT_FLOAT_EQ(level.scrollX, 0);
    while (p.base->approach > 0)
        level.Update(1.0f / 60);
    EXPECT_NEAR(p.base->x, startX - 100, 0.01);
    EXPECT_NEAR(p.head->x, startX + 35 - 100, 0.01);
    // The base fires its pair at once, the guns 0.6 s later.
    EXPECT_EQ(CountSprite(level, CUnit::TYPE_ESHOT, 37), 2);
    RunFor(level, 0.61f);
    EXPECT_EQ(CountSprite(level, CUnit::TYPE_ESHOT, 37), 4);
}

// The fight runs base, then both guns, then the head; the head only fires once both guns are gone,
// and its death ends the level.
TEST(GunPlatform, VulnerabilityChainAndHeadFiresOnlyWithoutGuns) {
    GameFixture fx;
    TestLevel level;
    CPlayer* ship = AddCheatingShip(level, fx);
    fx.host.held.clear();
    Platform p = SpawnPlatform(level);
    RunFor(level, 5.5f); // approach done

    // Guns and head shrug off shots while the base lives.
    ShootAt(level, p.upper, 1000);
    ShootAt(level, p.lower, 1000);
    ShootAt(level, p.head, 1000);
    EXPECT_EQ(p.upper->hp, 50);
    EXPECT_EQ(p.lower->hp, 50);
    EXPECT_EQ(p.head->hp, 100);
    EXPECT_EQ(fx.Score(), 0);

    ShootAt(level, p.base, 1);
    EXPECT_EQ(p.base->hp, 29);
    ShootAt(level, p.base, 1000);
    EXPECT_TRUE(p.base->remove);
    EXPECT_FALSE(p.upper->invulnerable);
    EXPECT_FALSE(p.lower->invulnerable);
    EXPECT_TRUE(p.head->invulnerable);
    level.Update(0.01f);
    EXPECT_EQ(level.scrollBlockers, 3);

    ShootAt(level, p.head, 1000);
    EXPECT_EQ(p.head->hp, 100);
    ShootAt(level, p.upper, 1000);
    EXPECT_TRUE(p.upper->remove);
    EXPECT_EQ(p.head->upperGun, nullptr);
    EXPECT_EQ(p.lower->upperGun, nullptr);
    EXPECT_TRUE(p.head->invulnerable); // the lower gun still lives
    EXPECT_FALSE(level.levelDone);

    // With one gun left the head stays silent: no aimed shot (sprite 26) from it.
    auto headShots = [&] {
        int n = 0;
        for (const CUnit* u : level.units)
            n += u->type == CUnit::TYPE_ESHOT && u->sprite == 26 && !u->remove;
        return n;
    };
    RunFor(level, 2.0f);
    EXPECT_EQ(headShots(), 0);

    CEBoss1head* head = p.head;
    ShootAt(level, p.lower, 1000);
    EXPECT_EQ(head->lowerGun, nullptr);
    EXPECT_FALSE(head->invulnerable);
    level.Update(0.01f); // both guns deleted; the head fires at once, then every 0.9 s
    EXPECT_EQ(headShots(), 1);
    EXPECT_NEAR(head->fireTimer, 0.89f, 1e-4);
    RunFor(level, 0.95f);
    int young = 0;
    for (const CUnit* u : level.units)
        young += u->type == CUnit::TYPE_ESHOT && u->sprite == 26 && u->age < 0.1f;
    EXPECT_EQ(young, 1);
    (void)ship;

    ShootAt(level, head, 1000);
    level.Update(0.01f);
    EXPECT_TRUE(level.levelDone);
    EXPECT_EQ(level.scrollBlockers, 0);
    EXPECT_EQ(fx.Count(Vantor::GE_LEVEL_DONE), 0);
    RunFor(level, 4.9f);
    EXPECT_EQ(fx.Count(Vantor::GE_LEVEL_DONE), 0);
    RunFor(level, 0.2f);
    EXPECT_GE(fx.Count(Vantor::GE_LEVEL_DONE), 1);
}

// A whole fight in the world: a ship that cannot die steers to the part it can hurt and fires.
TEST(GunPlatform, FightUntilLevelDone) {
    GameFixture fx;
    TestLevel level(80);
    CPlayer* ship = AddCheatingShip(level, fx);
    ship->weaponLevel[0] = 3;
    CUnit* base = CreateUnit(CUnit::TYPE_EBOSS1HEAD);
    base->startX = 20;
    base->x = 160;
    base->y = 45;
    base->hp = 30;
    base->Init();
    level.pendingUnits.push_back(base);
    level.Restart(0);

    const float dt = 1.0f / 60;
    for (int frame = 0; frame < 60 * 180 && fx.Count(Vantor::GE_LEVEL_DONE) == 0; ++frame) {
        const CUnit* target = nullptr;
        for (const CUnit* u : level.units)
            if (u->type == CUnit::TYPE_EBOSS1HEAD && !u->invulnerable && !u->remove) target = u;
        SteerTo(fx, ship, target ? target->y : 45);
        level.Update(dt);
        ASSERT_EQ(fx.Count(Vantor::GE_PLAYER_DIED), 0);
    }
    EXPECT_EQ(fx.Count(Vantor::GE_LEVEL_DONE), 1);
    EXPECT_EQ(CountType(level, CUnit::TYPE_EBOSS1HEAD), 0);
    EXPECT_GE(fx.Score(), 30 + 50 + 50 + 100);
}
