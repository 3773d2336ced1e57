#include "BossTestSupport.h"

#include "game/EBrain.h"
#include "game/ESatellite.h"
#include "game/Explosion.h"

#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Brain, SpawnBuildsATurningRingOfTwentySatellites) {
    GameFixture fx;
    TestLevel level;
    CEBrain* brain = SpawnBoss<CEBrain>(level, CUnit::TYPE_EBRAIN, 45);
    EXPECT_EQ(fx.host.music.back(), "play:sounds\\boss.ogg");
    EXPECT_EQ(brain->flags, CUnit::HoldScroll | CUnit::Boss);
    EXPECT_FLOAT_EQ(brain->x, 160 + 29 + 20);
    EXPECT_TRUE(brain->circleHit);
    EXPECT_FLOAT_EQ(brain->radius, 29);
    auto ring = All<CESatellite>(level, CUnit::TYPE_ESATELLITE);
    ASSERT_EQ(ring.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        CESatellite* s = ring[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s->mode, 5);
        EXPECT_FLOAT_EQ(s->centreX, brain->x);
        EXPECT_FLOAT_EQ(s->centreY, brain->y);
        EXPECT_NEAR(s->spiralAngle, i * 18.0f, 1e-3);
        // The first fires on the spawn update itself and waits 10.5 s for its next shot.
        EXPECT_NEAR(s->fireTimer, i == 0 ? 10.5f : 0.525f * i, 1e-4);
        EXPECT_EQ(s->parent, nullptr);
    }
    // Together they drift 100 px left with the brain, at radius 45 around it.
    RunFor(level, 5.1f);
    EXPECT_FLOAT_EQ(brain->approach, 0);
    for (CESatellite* s : ring)
        EXPECT_NEAR(std::hypot(s->x - brain->x, s->y - brain->y), 45, 0.05);
}

// The first destruction only breaks the shell: 120 hp, a smaller box, fifteen explosions, and
// from then on an aimed shot every 0.9 s. The second kills it with twenty-five explosions.
TEST(Brain, FirstDestructionExposesItSecondKillsIt) {
    GameFixture fx;
    TestLevel level;
    AddCheatingShip(level, fx);
    fx.host.held.clear();
    CEBrain* brain = SpawnBoss<CEBrain>(level, CUnit::TYPE_EBRAIN, 45, 30);
    for (CUnit* u : level.units)
        if (u->type == CUnit::TYPE_ESATELLITE) u->remove = true; // only the brain's own shots
    RunFor(level, 5.1f);                                         // approach done: the brain is on screen
    EXPECT_EQ(CountType(level, CUnit::TYPE_ESHOT), 0);           // a shell fires nothing

    int explosions = CountType(level, CUnit::TYPE_EXPLOSION);
    ShootAt(level, brain, 29);
    EXPECT_EQ(brain->hp, 1);
    ShootAt(level, brain, 1);
    EXPECT_FALSE(brain->remove);
    EXPECT_TRUE(brain->exposed);
    EXPECT_EQ(brain->hp, 120);
    EXPECT_FALSE(brain->circleHit);
    EXPECT_EQ(brain->hitBox.left, 2);
    EXPECT_EQ(brain->hitBox.right, 37);
    EXPECT_EQ(brain->hitBox.bottom, 23);
    // Fifteen big ones around it (plus the two hit sparks of the shots).
    EXPECT_EQ(CountType(level, CUnit::TYPE_EXPLOSION) - explosions, 15 + 2);

    level.Update(0.01f);
    EXPECT_EQ(CountType(level, CUnit::TYPE_ESHOT), 1);
    RunFor(level, 0.85f);
    EXPECT_EQ(CountType(level, CUnit::TYPE_ESHOT), 1);
    RunFor(level, 0.1f);
    EXPECT_EQ(CountType(level, CUnit::TYPE_ESHOT), 2);

    ShootAt(level, brain, 119);
    explosions = CountType(level, CUnit::TYPE_EXPLOSION);
    ShootAt(level, brain, 1);
    EXPECT_TRUE(brain->remove);
    // Twenty-five waiting explosions plus the world's own and the spark.
    int waiting = 0;
    for (const CUnit* u : level.units)
        if (u->type == CUnit::TYPE_EXPLOSION && static_cast<const CExplosion*>(u)->delay > 0) waiting++;
    EXPECT_EQ(waiting, 20); // rings 1 to 4 wait 0.2 to 0.8 s
    EXPECT_EQ(CountType(level, CUnit::TYPE_EXPLOSION) - explosions, 25 + 2);
    level.Update(0.01f);
    EXPECT_TRUE(level.levelDone);
    RunFor(level, 5.1f);
    EXPECT_GE(fx.Count(Vantor::GE_LEVEL_DONE), 1);
}

// The whole fight in the world: shots fired from inside the ring at the brain until the level is done.
TEST(Brain, FightUntilLevelDone) {
    GameFixture fx;
    TestLevel level(80);
    AddCheatingShip(level, fx);
    fx.host.held.clear();
    CUnit* brain = CreateUnit(CUnit::TYPE_EBRAIN);
    brain->startX = 20;
    brain->x = 160;
    brain->y = 45;
    brain->Init();
    level.pendingUnits.push_back(brain);
    level.Restart(0);

    for (int frame = 0; frame < 60 * 120 && fx.Count(Vantor::GE_LEVEL_DONE) == 0; ++frame) {
        CUnit* target = FindType(level, CUnit::TYPE_EBRAIN);
        if (target && frame % 6 == 0) {
            CShot* shot = new CShot(100, 0);
            shot->x = target->x - 35;
            shot->y = target->y;
            level.units.push_back(shot);
        }
        level.Update(1.0f / 60);
    }
    EXPECT_EQ(fx.Count(Vantor::GE_LEVEL_DONE), 1);
    EXPECT_EQ(CountType(level, CUnit::TYPE_EBRAIN), 0);
}

// While the shell is whole it is drawn first, centred on the brain, and the brain over it.
TEST(Brain, ShellIsDrawnUntilExposed) {
    auto solid = [](int size, uint32_t colour) {
        Nuvo::Graphic::Image image(size, size, 16);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.PutPixel(x, y, colour);
        return image;
    };
    GameData().sections[CEBrain::kSpriteShell] = solid(9, 0xF800);
    GameData().sections[39] = solid(3, 0x07E0);
    Nuvo::Graphic::MemoryPage page(160, 100, 16);
    TestLevel level;
    CEBrain* brain = level.Add(new CEBrain());
    brain->x = 52.5f;
    brain->y = 40;
    level.scrollX = 2;
    level.Draw(page);
    EXPECT_EQ(page.GetPixel(50 - 4, 40), 0xF800u); // the shell's left edge
    EXPECT_EQ(page.GetPixel(50, 40), 0x07E0u);     // the brain in the middle
    Nuvo::Graphic::MemoryPage after(160, 100, 16);
    brain->exposed = true;
    level.Draw(after);
    EXPECT_EQ(after.GetPixel(50 - 4, 40), 0u);
    EXPECT_EQ(after.GetPixel(50, 40), 0x07E0u);
    GameData().sections[CEBrain::kSpriteShell] = Nuvo::Graphic::Image();
    GameData().sections[39] = Nuvo::Graphic::Image();
}
