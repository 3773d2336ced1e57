/*
 * Exercises pickups, explosions and the save spot on a bare test level. Units are either updated
 * or hit directly, or run through the level's own update, and the tests then read their sprite and
 * their remove flag. Where score or sounds matter, a game fixture stands behind the level and
 * records them.
 */
#include "GameTestSupport.h"

#include "game/Explosion.h"
#include "game/Extra.h"
#include "game/SaveSpot.h"
#include "game/Shot.h"

#include <gtest/gtest.h>

// The fifth hit changes sprite 10 to 12 and the tenth changes it back. Every hit, switching or
// not, uses up the shot and adds one explosion.
TEST(Extra, EveryFifthShotSwitchesTheKind) {
    GameFixture fx;
    TestLevel level;
    CExtra* extra = level.Add(new CExtra());
    std::vector<int> sprites;
    for (int i = 0; i < 10; ++i) {
        CShot* shot = level.Add(new CShot());
        extra->OnHit(&level, shot);
        EXPECT_TRUE(shot->remove);
        sprites.push_back(extra->sprite);
    }
    EXPECT_EQ(sprites, (std::vector<int>{10, 10, 10, 10, 12, 12, 12, 12, 12, 10}));
    EXPECT_EQ(CountType(level, CUnit::TYPE_EXPLOSION), 10);
}

TEST(Extra, ShotsTouchingAPickupAreAlwaysDestroyed) {
    GameFixture fx;
    TestLevel level;
    level.scrollBlockers = 1;
    CExtra* extra = level.Add(new CExtra());
    extra->sprite = 12;
    extra->x = 60, extra->y = 40;
    CShot* shot = level.Add(new CShot(0, 0));
    shot->x = 60, shot->y = 40;
    // Here the hit comes from the level's own collision pass. The shot has no speed, so both units
    // meet at (60, 40); the pickup survives and no points are given.
    level.Update(0.01f);
    EXPECT_TRUE(shot->remove);
    EXPECT_FALSE(extra->remove);
    EXPECT_EQ(fx.Score(), 0);
}

TEST(Explosion, SpritesFollowTheRemainingLifetime) {
    TestLevel level;
    const float remaining[] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
    const int big[] = {9, 8, 7, 6, 5}; // from 0.8 upwards the picture stays
    const int small[] = {19, 18, 17, 16, 16};
    for (int i = 0; i < 5; ++i) {
        for (bool isSmall : {false, true}) {
            CExplosion e;
            if (isSmall) {
                // The starting picture has to be set by hand: with 0.9 s left Update does not
                // touch the sprite, so 16 must already be there.
                e.small = true;
                e.sprite = 16;
            }
            // The extra 0.05 s is what the update below takes off again, which leaves the listed
            // time.
            e.lifeTime = remaining[i] + 0.05f;
            e.Update(&level, 0.05f);
            EXPECT_EQ(e.sprite, isSmall ? small[i] : big[i]) << remaining[i];
        }
    }
}

TEST(Explosion, DelayedExplosionShowsFiveThenNine) {
    TestLevel level;
    CExplosion e;
    e.delay = 0.4f;
    e.noCollide = true;
    e.Update(&level, 0.2f);
    EXPECT_EQ(e.sprite, 5);
    EXPECT_TRUE(e.noCollide);
    e.Update(&level, 0.2f); // the delay ends: visible, same picture
    EXPECT_EQ(e.sprite, 5);
    EXPECT_FALSE(e.noCollide);
    // The picture goes from 5 straight to 9, the one for the end of the lifetime, without showing
    // 6 to 8.
    e.Update(&level, 0.05f);
    EXPECT_EQ(e.sprite, 9);
    EXPECT_FALSE(e.remove);
    e.Update(&level, 0.1f);
    EXPECT_TRUE(e.remove);
}

TEST(SpawnExplosion, SmallAndBigWithTheirSounds) {
    GameFixture fx;
    TestLevel level;
    CUnit at;
    at.x = 33, at.y = 44;
    auto* small = static_cast<CExplosion*>(level.SpawnExplosion(&at, true, false));
    auto* big = static_cast<CExplosion*>(level.SpawnExplosion(&at, false, false));
    // The third argument suppresses the sound: three explosions are in the level, but only the
    // first two calls are heard.
    level.SpawnExplosion(&at, false, true);
    EXPECT_TRUE(small->small);
    EXPECT_FLOAT_EQ(small->lifeTime, 0.8f);
    EXPECT_EQ(small->sprite, 16);
    EXPECT_FALSE(big->small);
    EXPECT_FLOAT_EQ(big->lifeTime, 0.5f);
    EXPECT_EQ(big->sprite, 5);
    EXPECT_FLOAT_EQ(big->x, 33);
    EXPECT_EQ(level.units.size(), 3u);
    EXPECT_EQ(fx.host.sounds, (std::vector<Vantor::GameSound>{Vantor::SOUND_EXPSMALL, Vantor::SOUND_BIGEXP}));
}

// With the screen's left edge at 100, the spot stays at x = 86 and goes at 85, 15 pixels outside.
TEST(SaveSpot, LeavesWithTheScreen) {
    TestLevel level;
    CSaveSpot spot;
    EXPECT_EQ(spot.hitBox.bottom, 91);
    level.scrollX = 100;
    spot.x = 86;
    spot.Update(&level, 0.01f);
    EXPECT_FALSE(spot.remove);
    spot.x = 85;
    spot.Update(&level, 0.01f);
    EXPECT_TRUE(spot.remove);
}
