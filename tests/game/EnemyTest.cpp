/*
 * Drives single enemies through fixed time steps and compares where they go, what they fire and
 * what they leave behind with hand-worked numbers. World supplies a level with a motionless ship;
 * Make sets up a unit and puts it in the level's list, and Step runs that unit's Update alone, so
 * nothing else moves in between. Bullets and fragments a unit creates land in the same list, where
 * Shots or a type check finds them. Tests that need a real collision call the level's own Update
 * instead.
 */
#include "GameTestSupport.h"

#include "game/EAmoeba.h"
#include "game/EArtillery.h"
#include "game/EAsteroid.h"
#include "game/EBird.h"
#include "game/EBorg.h"
#include "game/EMissile.h"
#include "game/ESatellite.h"
#include "game/EShot.h"
#include "game/ESwirl.h"
#include "game/ETooth.h"
#include "game/ETurret.h"
#include "game/Enemy.h"
#include "game/Player.h"
#include "game/Shot.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

constexpr float kPi = 3.14159265f;

// A world with a ship that stays where the test puts it.
struct World : GameFixture {
    TestLevel level{60, 13};
    CUnit* ship;
    World() {
        // Counts as one unit holding the scroll, as a boss with HoldScroll does, so the view
        // should stay put when a test runs the whole level.
        level.scrollBlockers = 1;
        ship = new CUnit();
        ship->type = CUnit::TYPE_EXPLOSION; // a stand-in target that takes part in no contact
        ship->x = 20;
        ship->y = 45;
        level.player = ship;
        level.units.push_back(ship);
    }
    // Position and extras must be set before Init, which picks sprite, hit points and mode from
    // them and may move the unit: an upward builder made at y 0 comes out at 90. OnSpawn is not
    // run here; tests that depend on it call it themselves.
    template <class T> T* Make(float x, float y, int e1 = 0, int e2 = 0, int e3 = 0, int e4 = 0) {
        T* u = new T();
        u->x = x;
        u->y = y;
        u->extra1 = e1;
        u->extra2 = e2;
        u->extra3 = e3;
        u->extra4 = e4;
        u->Init();
        level.units.push_back(u);
        return u;
    }
    // Keeps list order, so a caller that notes the size beforehand finds the first bullet of the
    // next volley at that index. Bullets already flagged for removal are included.
    std::vector<CEShot*> Shots() const {
        std::vector<CEShot*> v;
        for (CUnit* u : level.units)
            if (u->type == CUnit::TYPE_ESHOT) v.push_back(static_cast<CEShot*>(u));
        return v;
    }
    // No contacts are resolved and no flagged units are swept out, so a test can still read a unit
    // after its remove flag is set.
    void Step(CUnit* u, float dt, int times = 1) {
        for (int i = 0; i < times; ++i)
            u->Update(&level, dt);
    }
};

} // namespace

TEST(EShot, MovesAlongItsNormalisedDirectionAndLeaves) {
    World w;
    CEShot* shot = new CEShot(30);
    shot->x = 50, shot->y = 40;
    shot->dirX = 3, shot->dirY = 4;
    w.level.units.push_back(shot);
    // Direction (3, 4) has length 5, so one second at speed 30 moves the shot 30 * 3/5 = 18 px
    // right and 30 * 4/5 = 24 px down.
    w.Step(shot, 1.0f);
    EXPECT_NEAR(shot->x, 68, 1e-4);
    EXPECT_NEAR(shot->y, 64, 1e-4);
    EXPECT_FLOAT_EQ(shot->dirX, 3); // the stored direction is kept

    // A zero direction has no length to divide by. The shot has to stay where it is; a NaN
    // position would fail the comparison below.
    CEShot* still = new CEShot(30);
    still->x = 50, still->y = 40;
    w.level.units.push_back(still);
    w.Step(still, 1.0f, 5);
    EXPECT_FLOAT_EQ(still->x, 50);
    EXPECT_FALSE(still->remove);
    // The left limit follows the view: x 50 is now 5 px left of the visible edge, although the
    // shot has not moved.
    w.level.scrollX = 55;
    w.Step(still, 0.01f);
    EXPECT_TRUE(still->remove);

    // Pins the limits with scrollX at 0: x 165 and y 96 already count as outside, while 164.9 and
    // 95.9 are still inside.
    struct Case {
        float x, y;
        bool gone;
    } cases[] = {{0, 40, false}, {164.9f, 40, false}, {165, 40, true},
                 {50, -5, true}, {50, 96, true},      {50, 95.9f, false}};
    for (const Case& c : cases) {
        World v;
        // Speed 0 makes the update judge exactly the position given. The shot lives on the stack,
        // so it is not put in the level's list.
        CEShot s(0);
        s.x = c.x, s.y = c.y;
        s.Update(&v.level, 0.01f);
        EXPECT_EQ(s.remove, c.gone) << c.x << "," << c.y;
    }
}

TEST(EShot, BoltsFlickerBetweenTheirThreePictures) {
    World w;
    CEShot bolt(0);
    bolt.sprite = 71;
    // A fixed seed keeps the run repeatable. Seeing all three pictures within 60 updates depends
    // on the draws; the range check does not.
    platform::SeedRandom(3);
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        bolt.Update(&w.level, 0.1f);
        EXPECT_GE(bolt.sprite, 71);
        EXPECT_LE(bolt.sprite, 73);
        seen.insert(bolt.sprite);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(GroundEnemies, CrawlingSpeeds) {
    struct Case {
        // Lambdas without captures convert to this pointer type, which lets one table build
        // different classes. The explicit CUnit* return type is needed because a lambda returning
        // CEnemy* would not convert.
        CUnit* (*make)(World&);
        float dx; // after 1 s
    } cases[] = {
        {[](World& w) -> CUnit* { return w.Make<CEnemy>(100, 40); }, -60},
        {[](World& w) -> CUnit* { return w.Make<CEnemy>(100, 40, 0, 1); }, -30},
        {[](World& w) -> CUnit* { return w.Make<CESwirl>(100, 40, 0, 1); }, -60},
        {[](World& w) -> CUnit* { return w.Make<CEBorg>(100, 40); }, -30},
        {[](World& w) -> CUnit* { return w.Make<CEBorg>(100, 40, 1); }, 0},
    };
    for (const Case& c : cases) {
        World w;
        CUnit* u = c.make(w);
        w.Step(u, 0.1f, 10);
        EXPECT_NEAR(u->x - 100, c.dx, 1e-3) << u->type;
    }
    World w;
    CUnit* e = w.Make<CEnemy>(100, 40);
    w.level.scrollX = 100;
    w.Step(e, 0.5f); // 70 <= 100 - 15: gone
    EXPECT_TRUE(e->remove);
}

TEST(Artillery, ShellGoesTowardsTheShipsSide) {
    // A ship at exactly the gun's x counts as being on the right. The shell starts 10 px out on
    // the chosen side, and its direction stays at -1 or 1 however far away the ship is.
    struct Case {
        float shipX;
        float shellX, dirX;
    } cases[] = {{20, 90, -1}, {100, 110, 1}, {180, 110, 1}};
    for (const Case& c : cases) {
        World w;
        w.ship->x = c.shipX;
        auto* gun = w.Make<CEArtillery>(100, 60);
        w.Step(gun, 1.0f);
        EXPECT_TRUE(w.Shots().empty());
        w.Step(gun, 0.6f);
        auto shots = w.Shots();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_FLOAT_EQ(shots[0]->x, c.shellX) << c.shipX;
        EXPECT_FLOAT_EQ(shots[0]->y, 58);
        EXPECT_FLOAT_EQ(shots[0]->dirX, c.dirX);
        EXPECT_EQ(shots[0]->sprite, 44);
        EXPECT_EQ(shots[0]->speed, 80);
        EXPECT_NEAR(gun->fireTimer, 1.6f, 1e-4);
    }
}

TEST(Turret, FiresOnlyIntoItsQuadrant) {
    // Quadrants 0 to 3 are upper left, upper right, lower left and lower right. Value 7 names none
    // of them and must not fire on either side.
    struct Case {
        int quadrant;
        float angle; // of the ship as seen from the turret, degrees (up is positive)
        bool fires;
    } cases[] = {
        {1, 30, true},  {1, -30, false}, {0, 150, true}, {0, 30, false},  {2, -120, true},
        {3, -60, true}, {3, 60, false},  {7, 30, false}, {7, 150, false},
    };
    for (const Case& c : cases) {
        World w;
        auto* turret = w.Make<CETurret>(100, 45, c.quadrant);
        w.ship->x = 100 + 40 * std::cos(c.angle * kPi / 180);
        // Screen y grows downwards, so the sine is subtracted: at 30 degrees the ship stands at
        // about (134.6, 25), above the turret.
        w.ship->y = 45 - 40 * std::sin(c.angle * kPi / 180);
        w.Step(turret, 0.5f);
        EXPECT_TRUE(w.Shots().empty());
        w.Step(turret, 0.5f);
        EXPECT_EQ(w.Shots().size(), c.fires ? 1u : 0u) << c.quadrant << " at " << c.angle;
    }
    World w;
    // Quadrant 4 is past the last real one and falls back to the picture of quadrant 0.
    const int sprites[] = {28, 30, 29, 31, 28};
    for (int q = 0; q < 5; ++q)
        EXPECT_EQ(w.Make<CETurret>(0, 0, q)->sprite, sprites[q]);
}

TEST(Asteroid, BigOnesSplitIntoFourAnimatedSmallOnes) {
    World w;
    auto* rock = w.Make<CEAsteroid>(100, 40, 0, 0, 0, 2);
    EXPECT_TRUE(rock->big);
    EXPECT_EQ(rock->hp, 20);
    for (int i = 0; i < 6; ++i) {
        w.Step(rock, 0.1f);
        EXPECT_EQ(rock->sprite, 20); // extra4 2: a still picture
    }
    // Calling the hook directly splits the rock without taking it out of the list, which is why
    // the search below has to skip it.
    EXPECT_TRUE(rock->OnDestroyed(&w.level));
    std::vector<CEAsteroid*> pieces;
    for (CUnit* u : w.level.units)
        if (u != rock && u->type == CUnit::TYPE_EASTEROID) pieces.push_back(static_cast<CEAsteroid*>(u));
    ASSERT_EQ(pieces.size(), 4u);
    // The order is that of creation: upper left, upper right, lower left, lower right.
    const int drift[4][2] = {{-3, -3}, {3, -3}, {-3, 3}, {3, 3}};
    std::set<int> sprites;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(pieces[i]->big);
        EXPECT_EQ(pieces[i]->hp, 5);
        EXPECT_EQ(pieces[i]->extra2, drift[i][0]);
        EXPECT_EQ(pieces[i]->extra3, drift[i][1]);
        EXPECT_FLOAT_EQ(pieces[i]->x, rock->x);
    }
    for (int i = 0; i < 6; ++i) {
        w.Step(pieces[3], 0.1f);
        sprites.insert(pieces[3]->sprite);
    }
    EXPECT_EQ(sprites, (std::set<int>{14, 15}));
    // A drift value of 3 means 9 px/s, so six steps of 0.1 s give 5.4 px on both axes.
    EXPECT_NEAR(pieces[3]->x - rock->x, 9 * 0.6f, 1e-3);
    EXPECT_NEAR(pieces[3]->y - rock->y, 9 * 0.6f, 1e-3);
    CEAsteroid* small = pieces[0];
    EXPECT_TRUE(small->OnDestroyed(&w.level));
    // The ship, the big rock and four pieces. The small one just destroyed is still among them,
    // since the hook itself removes nothing.
    EXPECT_EQ(w.level.units.size(), 1u + 1u + 4u); // no further split
}

TEST(Amoeba, AnswersHitsWithAlternatingPatterns) {
    World w;
    auto* blob = w.Make<CEAmoeba>(100, 40, 0);
    blob->hp = 10;
    for (int hit = 0; hit < 3; ++hit) {
        size_t before = w.Shots().size();
        CShot shot;
        blob->OnHit(&w.level, &shot);
        auto shots = w.Shots();
        ASSERT_EQ(shots.size(), before + 4);
        // The first and third volleys run from (-1, -1) to (1, 1), the second from (-1, 0) to (0,
        // 1).
        bool diagonal = hit != 1;
        CEShot* first = shots[before];
        EXPECT_FLOAT_EQ(first->dirX, -1);
        EXPECT_FLOAT_EQ(first->dirY, diagonal ? -1 : 0) << hit;
        EXPECT_FLOAT_EQ(shots[before + 3]->dirX, diagonal ? 1 : 0);
        EXPECT_FLOAT_EQ(shots[before + 3]->dirY, 1);
    }
}

TEST(Amoeba, VariantsAndTheBarrier) {
    World w;
    struct Case {
        int variant;
        int sprite, right, bottom, hp;
    } cases[] = {{0, 47, 14, 14, 7}, {1, 49, 8, 32, 25}, {2, 56, 12, 20, 1},
                 {3, 57, 12, 20, 1}, {4, 66, 2, 16, 7},  {9, 47, 10, 10, 7}};
    for (const Case& c : cases) {
        auto* a = new CEAmoeba();
        // Set before Init, which Make cannot do, to show which variants bring their own hit
        // points: 1, 2 and 3 overwrite the 7, while 0, 4 and the unknown 9 keep it. Variant 9 also
        // borrows sprite 47 but gets a smaller box than variant 0.
        a->hp = 7;
        a->extra1 = c.variant;
        a->Init();
        w.level.units.push_back(a);
        EXPECT_EQ(a->sprite, c.sprite) << c.variant;
        EXPECT_EQ(a->hitBox.right, c.right);
        EXPECT_EQ(a->hitBox.bottom, c.bottom);
        EXPECT_EQ(a->hp, c.hp);
        EXPECT_EQ(a->invulnerable, c.variant == 4);
    }

    // The ring: 20 bullets from above (variant 2) or below (3) the centre.
    auto* pod = w.Make<CEAmoeba>(100, 40, 3);
    size_t before = w.Shots().size();
    EXPECT_TRUE(pod->OnDestroyed(&w.level));
    auto shots = w.Shots();
    ASSERT_EQ(shots.size(), before + 20);
    EXPECT_FLOAT_EQ(shots[before]->y, 48);
    EXPECT_FLOAT_EQ(shots[before]->dirX, -1);
    // Twenty bullets lie 360 / 20 = 18 degrees apart and the first points left, so index 5 is a
    // quarter turn further on.
    EXPECT_NEAR(shots[before + 5]->dirY, 1, 1e-5); // 90 degrees: straight down

    // The barrier is on for 2 s and off (untouchable) for 2 s.
    auto* barrier = w.Make<CEAmoeba>(100, 40, 4);
    // Half-second steps add up exactly in binary floating point, so the fourth one reaches 2 s
    // without rounding and flips the state.
    w.Step(barrier, 0.5f, 3);
    EXPECT_FALSE(barrier->noCollide);
    w.Step(barrier, 0.5f);
    EXPECT_TRUE(barrier->noCollide);
    w.Step(barrier, 0.5f, 4);
    EXPECT_FALSE(barrier->noCollide);
}

TEST(Tooth, CannotBeDamagedAndKillsOnContact) {
    World w;
    w.level.scrollBlockers = 1;
    auto* tooth = w.Make<CETooth>(100, 40, 0);
    EXPECT_EQ(tooth->flags, CUnit::BehindTiles);
    CShot* shot = new CShot(0, 0);
    shot->x = tooth->x, shot->y = tooth->y;
    w.level.units.push_back(shot);
    // Contacts need the level's Update rather than Step. The very short step leaves shot and tooth
    // practically where they were placed.
    w.level.Update(0.001f);
    EXPECT_TRUE(shot->remove);
    EXPECT_FALSE(tooth->remove);
    EXPECT_EQ(w.Score(), 0);
}

TEST(Tooth, PillarsSwingAndJawsSnapOnlyNearTheShip) {
    World w;
    auto* pillar = w.Make<CETooth>(100, 40, 0, 1); // a quarter period ahead
    w.Step(pillar, 0.0001f);
    EXPECT_NEAR(pillar->y, 16 + 24 * std::cos(90 * kPi / 180), 0.01f);
    // The phase advances 90 degrees per second. The tiny step that follows makes y show the phase
    // reached here, even if Update places the pillar before advancing it.
    w.Step(pillar, 1.0f); // phase 90 -> 180
    w.Step(pillar, 0.0001f);
    EXPECT_NEAR(pillar->y, 16 - 24, 0.05f);

    auto* jaw = w.Make<CETooth>(100, 40, 2);
    w.ship->x = 60; // 40 px away: stays dormant
    w.Step(jaw, 0.1f, 20);
    EXPECT_FLOAT_EQ(jaw->y, 40);
    EXPECT_TRUE(jaw->dormant);
    w.ship->x = 70;
    // At 30 px the jaw wakes, but this update just ends the dormancy; the movement begins with the
    // next one.
    w.Step(jaw, 0.1f);
    EXPECT_FALSE(jaw->dormant);
    EXPECT_FLOAT_EQ(jaw->y, 40);
    // Holds the smallest y, which is the highest point on screen.
    float lowest = 40;
    int steps = 0;
    // The step limit ends the loop after 10 s if the jaw never removes itself.
    while (!jaw->remove && steps < 1000) {
        w.Step(jaw, 0.01f);
        lowest = std::min(lowest, jaw->y);
        ++steps;
    }
    EXPECT_NEAR(lowest, 26, 0.1f); // rises 14 px and returns
    // The snap is half a sine wave run at 140 degrees per second: 180 / 140 is about 1.29 s, with
    // the 14 px peak halfway.
    EXPECT_NEAR(steps * 0.01f, 180.0f / 140.0f, 0.02f);
}

TEST(Bird, Extra2DecidesFiringAndHitPoints) {
    struct Case {
        int extra2;
        int hp;
        bool fires;
    } cases[] = {{0, 3, true}, {1, 2, false}, {2, 3, false}};
    for (const Case& c : cases) {
        World w;
        auto* bird = w.Make<CEBird>(100, 40, 0, c.extra2);
        EXPECT_EQ(bird->hp, c.hp);
        w.Step(bird, 0.35f, 2);
        EXPECT_EQ(!w.Shots().empty(), c.fires) << c.extra2;
    }
}

TEST(Bird, DiverPausesThenMovesTowardsTheShip) {
    World w;
    w.ship->y = 80;
    auto* bird = w.Make<CEBird>(100, 40, 0, 2);
    // The line is flown at 90 px/s, which takes the bird from 100 to 10.
    w.Step(bird, 0.5f, 2); // 1 s on its line
    EXPECT_EQ(bird->mode, 1);
    EXPECT_NEAR(bird->x, 10, 1e-3);
    w.Step(bird, 0.25f, 2);
    EXPECT_EQ(bird->mode, 0);
    EXPECT_NEAR(bird->y, 40 + 10 + 5, 1e-3); // back on a line: the last update did not descend
}

TEST(Bird, BuildersWriteTheirStretchInclusive) {
    World w;
    // Mode 8 (rightward): row 3, columns x/7 .. (x + 60 dt)/7.
    auto* right = w.Make<CEBird>(0, 23, 6, 2);
    // Has to come before x is set by hand, because it moves the bird to the left edge of the view.
    right->OnSpawn(&w.level);
    EXPECT_FLOAT_EQ(right->x, 0); // enters at the left edge of the view
    right->x = 13;                // column 1
    w.Step(right, 0.5f);          // to 43: columns 1..6
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(w.level.GetTile(c, 3), (c >= 1 && c <= 6) ? 31 : 0) << c;

    // Mode 5 (upward) from row 2 above the map: cells outside are ignored.
    auto* up = w.Make<CEBird>(50, 0, 3, 2);
    EXPECT_FLOAT_EQ(up->y, 90);
    up->y = 20;       // row 2
    w.Step(up, 0.5f); // to -10: rows 2 down to -1 (cut to 0 toward zero)
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(w.level.GetTile(7, r), r <= 2 ? 31 : 0) << r;
    // At 60 px/s the 0.02 s step takes it from -24 to -25.2, far enough above the map to be
    // removed.
    up->y = -24;
    w.Step(up, 0.02f);
    EXPECT_TRUE(up->remove);

    // A block shot away is rebuilt when a builder passes again.
    w.level.SetTile(3, 3, 0);
    // Moves just from 21 to 21.6 and never leaves column 3, so the cell a builder starts in is
    // written too. OnSpawn is left out because it would reset x.
    auto* again = w.Make<CEBird>(21, 23, 6, 2);
    w.Step(again, 0.01f);
    EXPECT_EQ(w.level.GetTile(3, 3), 31);
}

TEST(Bird, BuildersEnterFromOutsideAfterSpawn) {
    World w;
    w.level.scrollX = 300;
    // The last argument, extra3, shifts a vertical builder left by whole 7 px tiles on spawn: 360
    // - 2 * 7 = 346 here, and 360 - 7 = 353 for the downward one.
    auto* up = w.Make<CEBird>(360, 0, 3, 2, 2);
    up->OnSpawn(&w.level);
    EXPECT_FLOAT_EQ(up->y, 105);
    EXPECT_FLOAT_EQ(up->x, 346);
    auto* down = w.Make<CEBird>(360, 30, 4, 2, 1);
    EXPECT_FLOAT_EQ(down->y, 10);
    down->OnSpawn(&w.level);
    EXPECT_FLOAT_EQ(down->y, -20);
    EXPECT_FLOAT_EQ(down->x, 353);
    auto* right = w.Make<CEBird>(460, 50, 6, 2);
    right->OnSpawn(&w.level);
    EXPECT_FLOAT_EQ(right->x, 300);
    EXPECT_FLOAT_EQ(right->y, 50);
}

TEST(Satellite, FiringTimers) {
    struct Case {
        int extra3;
        float firstShot; // seconds, 0: never within 10 s
    } cases[] = {{0, 0.6f}, {1, 0}, {25, 2.5f}};
    for (const Case& c : cases) {
        World w;
        auto* sat = w.Make<CESatellite>(100, 40, 0, 9, c.extra3);
        float t = 0;
        // Stays 0 when nothing is fired, which matches the table's 0 for a satellite that never
        // shoots.
        float first = 0;
        int count = 0;
        // Covers 9.5 s, so with a 2.5 s interval the fourth shot, due at 10 s, stays clear of the
        // count.
        for (int i = 0; i < 950; ++i) {
            sat->x = 100; // keep it on screen
            w.Step(sat, 0.01f);
            t += 0.01f;
            if (w.Shots().size() > static_cast<size_t>(count)) {
                if (count == 0) first = t;
                count = static_cast<int>(w.Shots().size());
            }
        }
        EXPECT_NEAR(first, c.firstShot, 0.015f) << c.extra3;
        if (c.extra3 == 25) {
            EXPECT_EQ(count, 3); // 2.5, 5 and 7.5 s
        }
    }
}

TEST(Satellite, LoopsBelowItsStartAndReturns) {
    World w;
    auto* sat = w.Make<CESatellite>(200, 40, 0, 0, 1);
    w.Step(sat, 0.5f, 2); // 1 s left at 60 px/s, then the loop starts
    EXPECT_EQ(sat->mode, 1);
    EXPECT_NEAR(sat->x, 140, 1e-3);
    EXPECT_FLOAT_EQ(sat->centreY, 70);
    float lowest = 0;
    // The loop has radius 30 around y 70 and turns at 2 radians per second, so it lasts pi
    // seconds: 314 steps fall just short and the 315th completes it.
    for (int i = 0; i < 314; ++i) {
        w.Step(sat, 0.01f);
        lowest = std::max(lowest, sat->y);
    }
    EXPECT_NEAR(lowest, 100, 0.1f);
    EXPECT_EQ(sat->mode, 1);
    w.Step(sat, 0.01f);
    EXPECT_EQ(sat->mode, 0);
    // The last step overshoots the full turn by about 0.017 radians, or 0.5 px on the circle. The
    // tight tolerance therefore demands a return to the exact starting point.
    EXPECT_NEAR(sat->x, 140, 1e-3);
    EXPECT_NEAR(sat->y, 40, 1e-3);
}

TEST(Satellite, BounceReflectsTheOvershoot) {
    World w;
    auto* sat = w.Make<CESatellite>(100, 11, 0, 2, 1);
    EXPECT_EQ(sat->mode, 3);
    // The limits are y 10 and y 81: 2 * 10 - 8 = 12 at the top, and 2 * 81 - 83 = 79 at the
    // bottom.
    w.Step(sat, 0.05f); // 3 px up: 8, reflected to 12
    EXPECT_EQ(sat->mode, 4);
    EXPECT_NEAR(sat->y, 12, 1e-4);
    sat->y = 80;
    w.Step(sat, 0.05f); // 83, reflected to 79
    EXPECT_EQ(sat->mode, 3);
    EXPECT_NEAR(sat->y, 79, 1e-4);
}

TEST(Satellite, WormSegmentSurvivesAndNotifies) {
    struct Owner : CUnit {
        int told = 0;
        void OnChildRemoved(CUnit*) override { ++told; }
    };
    World w;
    Owner owner;
    auto* seg = w.Make<CESatellite>(100, 40, 2, 5, -1);
    seg->parent = &owner;
    EXPECT_EQ(seg->mode, 6);
    EXPECT_EQ(seg->sprite, 55);
    w.level.scrollBlockers = 1;
    for (int i = 0; i < 2; ++i) {
        // One hit point left, so a single shot is enough to destroy the segment in each pass.
        // Owner merely counts and does not take it out of play, so the second shot lands as well.
        seg->hp = 1;
        CShot* shot = new CShot(0, 0);
        shot->x = 100, shot->y = 40;
        w.level.units.push_back(shot);
        w.level.Update(0.01f);
    }
    EXPECT_FALSE(seg->remove);
    EXPECT_EQ(seg->hp, 1);
    EXPECT_EQ(owner.told, 2);
    EXPECT_FLOAT_EQ(seg->x, 100); // mode 6 stands still
    // The owner is declared after the world and is destroyed first; the segment would otherwise be
    // left with a dangling parent.
    seg->parent = nullptr;

    auto* plain = w.Make<CESatellite>(100, 40);
    EXPECT_TRUE(plain->OnDestroyed(&w.level));
}

TEST(Satellite, SpiralPlacedInALevelCirclesFromItsStart) {
    World w;
    auto* sat = w.Make<CESatellite>(150, 40, 0, 4, 1);
    EXPECT_EQ(sat->mode, 5);
    w.Step(sat, 0.01f);
    EXPECT_NEAR(sat->x, 150 - 0.2f, 0.05f);
    EXPECT_NEAR(sat->y, 40, 0.3f);
    w.Step(sat, 0.1f, 60); // the centre drifts left, at most 100 px
    // The full drift of 100 px ends at 5, so the centre began at 105, which is 45 px left of the
    // satellite's start.
    EXPECT_NEAR(sat->centreX, 5, 0.01f);
    EXPECT_FLOAT_EQ(sat->spiralLeft, 0);
}

TEST(Missile, RocketLaunchedAtSpawnRisesFromTheNextUpdate) {
    World w;
    w.ship->x = 95;
    auto* rocket = w.Make<CEMissile>(100, 80, 0);
    // The ship is 5 px away, which triggers the launch, but this update just clears the waiting
    // flag. Rising at 50 px/s starts with the next.
    w.Step(rocket, 0.1f);
    EXPECT_FALSE(rocket->waiting);
    EXPECT_FLOAT_EQ(rocket->y, 80);
    w.Step(rocket, 0.1f);
    EXPECT_FLOAT_EQ(rocket->y, 75);
    rocket->y = -19;
    w.Step(rocket, 0.1f);
    EXPECT_TRUE(rocket->remove);

    auto* waiting = w.Make<CEMissile>(200, 80, 1);
    w.Step(waiting, 0.1f, 10);
    EXPECT_TRUE(waiting->waiting);
    EXPECT_FLOAT_EQ(waiting->y, 80);
}

TEST(Missile, TorpedoClimbsToTheShipThenFliesLeft) {
    World w;
    w.ship->x = 50;
    w.ship->y = 30;
    auto* torpedo = w.Make<CEMissile>(100, 40, 2);
    EXPECT_EQ(torpedo->hp, 30);
    w.Step(torpedo, 0.1f);
    EXPECT_FALSE(torpedo->waiting);
    // The height to gain is stored at launch, 40 - 30 = 10 px, and is used up at 20 px/s. Flight
    // to the left, at 80 px/s, has to wait until it reaches 0.
    EXPECT_FLOAT_EQ(torpedo->climb, 10);
    w.Step(torpedo, 0.1f, 4); // 8 px up
    EXPECT_NEAR(torpedo->y, 32, 1e-4);
    w.Step(torpedo, 0.1f); // the last 2 px
    EXPECT_NEAR(torpedo->y, 30, 1e-4);
    EXPECT_FLOAT_EQ(torpedo->climb, 0);
    EXPECT_FLOAT_EQ(torpedo->x, 100);
    w.Step(torpedo, 0.1f);
    EXPECT_NEAR(torpedo->x, 92, 1e-4);

    World v;
    v.ship->x = 50;
    // The horizontal distance is the same 50 px as for the climbing torpedo, so the ship's height
    // alone holds this one back.
    v.ship->y = 20; // above a sinking torpedo: it never launches
    auto* sinker = v.Make<CEMissile>(100, 40, 3);
    v.Step(sinker, 0.1f, 5);
    EXPECT_TRUE(sinker->waiting);
}
