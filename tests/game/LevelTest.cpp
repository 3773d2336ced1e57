/*
 * Runs small hand-made worlds through CLevel::Update with fixed time steps and checks scrolling,
 * spawning, wall hits, contacts between units and the end of a level. A test places units in the
 * level, which owns them from then on, calls Update, and reads the unit fields and what
 * GameFixture recorded of sounds, music and events. Update marks a dead unit with remove and
 * deletes it in the next call, so a pointer to it may be read after the first call but not after
 * the second. Setting scrollBlockers to 1 holds the view, so that world coordinates stay as
 * written.
 */
#include "GameTestSupport.h"

#include "game/EShot.h"
#include "game/Enemy.h"
#include "game/Explosion.h"
#include "game/Extra.h"
#include "game/Player.h"
#include "game/SaveSpot.h"
#include "game/Shot.h"
#include "game/Automation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A still enemy with a hit counter, for the contact rules.
struct Dummy : CUnit {
    int hits = 0;
    // The answer given by OnDestroyed; false refuses the destruction.
    bool dies = true;
    int childRemoved = 0;
    // The contact rules go by type, so a Dummy can stand in for a boss or a tooth without bringing
    // that unit's own behaviour along.
    explicit Dummy(int t = TYPE_ENEMY, int hitPoints = 1) {
        type = t;
        hp = hitPoints;
    }
    void OnHit(CLevel*, CUnit*) override { ++hits; }
    bool OnDestroyed(CLevel*) override { return dies; }
    void OnChildRemoved(CUnit*) override { ++childRemoved; }
};

// Zero velocity keeps the shot on the spot where the test wants the contact. A hit uses the shot
// up, so each further hit needs a new one.
CShot* ShotAt(TestLevel& level, float x, float y) {
    CShot* s = level.Add(new CShot(0, 0));
    s->x = x;
    s->y = y;
    return s;
}

} // namespace

TEST(LevelScroll, CountsWholePixelsAndMovesScreenUnits) {
    GameFixture fx;
    TestLevel level;
    CPlayer* ship = level.Add(new CPlayer());
    ship->x = 14;
    ship->y = 45;
    level.player = ship;
    level.scrollX = 0.9f;
    // The view moves 10 pixels a second. The ship is carried by the whole pixels crossed, 3 here
    // from 0.9 to 3.4, and not by the 2.5 travelled; the fraction stays in scrollX for later
    // frames.
    level.Update(0.25f); // 2.5 px: crosses 1, 2 and 3
    EXPECT_NEAR(level.scrollX, 3.4f, 1e-4);
    EXPECT_FLOAT_EQ(ship->x, 17);
    level.Update(0.05f); // 0.5 px: crosses nothing
    EXPECT_NEAR(level.scrollX, 3.9f, 1e-4);
    EXPECT_FLOAT_EQ(ship->x, 17);
}

TEST(LevelScroll, HoldScrollUnitStopsTheViewUntilItDies) {
    GameFixture fx;
    TestLevel level;
    CUnit* holder = CreateUnit(CUnit::TYPE_EBORG);
    holder->extra1 = 1; // stands still
    holder->Init();
    // Assigned after Init, so it replaces any flags Init may have set.
    holder->flags = CUnit::HoldScroll;
    holder->startX = 1;
    holder->x = 100;
    holder->y = 40;
    level.pendingUnits.push_back(holder);
    level.Restart(0);
    // Set after Restart, which puts scrollX back to its argument.
    level.scrollX = 1.0f;
    level.Update(0.1f); // spawns; the scrolling of this frame happened before
    EXPECT_EQ(level.scrollBlockers, 1);
    float held = level.scrollX;
    // A free view would move 10 pixels in this second.
    level.Update(1.0f);
    EXPECT_FLOAT_EQ(level.scrollX, held);

    holder->remove = true;
    // A frame scrolls before it handles its units, so the blocker count falls too late for this
    // frame and the view moves again in the next one.
    level.Update(0.1f); // deleted in the unit pass; the scroll of this frame was still held
    EXPECT_EQ(level.scrollBlockers, 0);
    level.Update(0.5f);
    EXPECT_NEAR(level.scrollX, held + 5, 1e-4);
}

TEST(LevelSpawn, UnitAppearsWhenScrollReachesStartX) {
    GameFixture fx;
    TestLevel level;
    CUnit* e = CreateUnit(CUnit::TYPE_ENEMY); // box (1, 1, 11, 11): half width 5
    e->startX = 100;
    e->x = 160;
    e->y = 30;
    level.pendingUnits.push_back(e);
    level.Restart(0);
    level.scrollX = 99.0f;
    // 0.05 s adds half a pixel, which leaves the view just short of startX 100.
    level.Update(0.05f); // 99.5
    EXPECT_EQ(level.pendingUnits.size(), 1u);
    level.Update(0.06f); // 100.1: spawns at 160 + 5 + 100.1, then moves left by 60 * 0.06
    ASSERT_EQ(level.pendingUnits.size(), 0u);
    // While pending, x is relative to the view. Spawning adds scrollX and half the box width,
    // which puts the unit's left edge at 160, and the unit already moves in the same frame: 265.1
    // - 3.6 = 261.5.
    EXPECT_NEAR(e->x, 160 + 5 + 100.1f - 3.6f, 1e-3);
    EXPECT_TRUE(fx.host.music.empty());
}

TEST(LevelSpawn, BossesStartTheBossMusic) {
    GameFixture fx;
    TestLevel level;
    // Two ways to count as a boss: the flag, or sprite 58 alone. Both units are due in the first
    // Update.
    for (int i = 0; i < 2; ++i) {
        CUnit* u = new CUnit();
        u->startX = 0;
        if (i == 0)
            u->flags = CUnit::Boss;
        else
            u->sprite = 58; // a boss core without the flag
        level.pendingUnits.push_back(u);
    }
    level.Update(0.01f);
    // One request for each boss; the second is not dropped because the music was already asked
    // for.
    ASSERT_EQ(fx.host.music.size(), 2u);
    EXPECT_EQ(fx.host.music[0], "play:sounds\\boss.ogg");
}

TEST(LevelRestart, DeletesPassedUnitsHidesSaveSpotsCountsGroups) {
    TestLevel level;
    // Out of order on purpose, with 200 and 201 on either side of the limit: a unit exactly at the
    // restart position counts as passed.
    int starts[] = {300, 50, 200, 201, 0};
    for (int s : starts) {
        CUnit* u = CreateUnit(CUnit::TYPE_ENEMY);
        u->startX = s;
        u->group = 7;
        level.pendingUnits.push_back(u);
    }
    CUnit* spot = CreateUnit(CUnit::TYPE_SAVESPOT);
    spot->startX = 400;
    level.pendingUnits.push_back(spot);
    CUnit* negative = CreateUnit(CUnit::TYPE_ENEMY);
    negative->startX = -1; // read unsigned: sorts last and is never passed
    level.pendingUnits.push_back(negative);

    // Values left over from an earlier run, which Restart has to reset.
    level.levelDone = true;
    level.scrollBlockers = 3;
    level.Restart(200);
    EXPECT_FLOAT_EQ(level.scrollX, 200);
    EXPECT_FALSE(level.levelDone);
    EXPECT_EQ(level.scrollBlockers, 0);
    // Counting has to come before deleting. The unit at -1 was given no group and is not part of
    // the five.
    EXPECT_EQ(level.groupCounts[7], 5); // deleted members still count
    std::vector<int> left;
    for (CUnit* u : level.pendingUnits)
        left.push_back(u->startX);
    EXPECT_EQ(left, (std::vector<int>{201, 300, 400, -1}));
    EXPECT_TRUE(spot->hidden);
}

TEST(LevelTiles, ShotsClearBlock31ButNotOtherWalls) {
    GameFixture fx;
    TestLevel level;
    level.SetTile(10, 5, 31);
    level.SetTile(12, 5, 30);
    level.scrollBlockers = 1; // keep the view still
    // Cells are 7 pixels wide, so this is the middle pixel of the cell: 10 * 7 + 3 = 73.
    CShot* a = ShotAt(level, 10 * 7 + 3, 5 * 7 + 3);
    CShot* b = ShotAt(level, 12 * 7 + 3, 5 * 7 + 3);
    level.Update(0.01f);
    EXPECT_TRUE(a->remove);
    EXPECT_TRUE(b->remove);
    EXPECT_EQ(level.GetTile(10, 5), 0);
    EXPECT_EQ(level.GetTile(12, 5), 30);
    // Both walls stop their shot with an explosion and a sound; the tile number decides only
    // whether the wall disappears.
    EXPECT_EQ(CountType(level, CUnit::TYPE_EXPLOSION), 2);
    EXPECT_EQ(fx.host.sounds.size(), 2u);
}

TEST(LevelTiles, BoxesShrinkTwoPixelsUnlessNarrow) {
    GameFixture fx;
    TestLevel level;
    level.scrollBlockers = 1;
    level.SetTile(10, 5, 2); // cell x 70..76, y 35..41
    // A 10x10 enemy shot whose box overlaps the wall by 2 px is saved by the shrink.
    CEShot* wide = level.Add(new CEShot(0));
    wide->hitBox = {0, 0, 10, 10};
    wide->x = 66; // box 61..71 reaches column 10; shrunk to 63..69 it does not
    wide->y = 38;
    // A 2 px wide shot is tested with its full box.
    CEShot* narrow = level.Add(new CEShot(0));
    // The box is 69..71. Taking two pixels from each side would turn it inside out, 71..69, and it
    // would miss walls.
    narrow->hitBox = {0, 0, 2, 2};
    narrow->x = 70;
    narrow->y = 38;
    level.Update(0.01f);
    EXPECT_FALSE(wide->remove);
    EXPECT_TRUE(narrow->remove);
}

TEST(LevelTiles, PlayerDiesOnWallsUnlessInvulnerable) {
    GameFixture fx;
    TestLevel level;
    level.scrollBlockers = 1;
    // The cell covers x 21..27 and y 42..48, so the ship at (24, 45) sits in its middle.
    level.SetTile(3, 6, 5);
    CPlayer* ship = level.Add(new CPlayer());
    ship->x = 24;
    ship->y = 45;
    level.player = ship;
    // The protected case has to run first, because the ship does not survive the other one.
    fx.host.shift = true;
    level.Update(0.01f);
    EXPECT_FALSE(ship->remove);
    fx.host.shift = false;
    level.Update(0.01f);
    EXPECT_TRUE(ship->remove);
    EXPECT_EQ(fx.Count(Vantor::GE_PLAYER_DIED), 1);
    EXPECT_EQ(CountType(level, CUnit::TYPE_EXPLOSION), 1);
    // Until this call level.player still points to the dead ship; it must be cleared when the unit
    // is deleted, or it would dangle.
    level.Update(0.01f); // deleted: the world forgets its player
    EXPECT_EQ(level.player, nullptr);
}

// A frame cap makes the frame step larger: at the lowest cap a player may choose, the fastest shot
// still lands inside a one-cell wall instead of jumping over it.
TEST(LevelTiles, ShotsStopAtAOneCellWallAtEveryAllowedFrameCap) {
    // The step grows as the cap falls: at 130 pixels a second the shot moves 0.9 pixels a frame at
    // 144 fps and 4.3 at 30, against a cell of 7.
    for (int fps : {Vantor::kMinFrameCap, 30, 60, 144}) {
        for (float vy : {0.0f, 50.0f}) {
            SCOPED_TRACE("fps " + std::to_string(fps) + " vy " + std::to_string(vy));
            GameFixture fx;
            TestLevel level;
            level.scrollBlockers = 1;
            // Fills the whole column, so that the slanting shot cannot pass above or below the
            // wall.
            for (int y = 0; y < CLevel::kRows; ++y)
                level.SetTile(10, y, 2); // the wall: x 70..76
            CShot* shot = level.Add(new CShot(130, vy)); // the fastest player shot
            shot->x = 40;
            shot->y = 40;
            // remove is tested before each Update because the call after the hit deletes the shot.
            // Sixty frames are enough even at 144 fps, where the 30 pixels to the wall take about
            // 34.
            for (int frame = 0; frame < 60 && !shot->remove; ++frame) {
                level.Update(1.0f / static_cast<float>(fps));
                // 77 is the first pixel behind the wall, 11 * 7.
                ASSERT_LT(shot->x, 77.0f) << "through the wall";
            }
            EXPECT_TRUE(shot->remove);
        }
    }
}

TEST(LevelContact, ShotDamageScoreAndDestruction) {
    GameFixture fx;
    TestLevel level;
    level.scrollBlockers = 1;
    Dummy* tough = level.Add(new Dummy(CUnit::TYPE_ENEMY, 2));
    tough->x = 50, tough->y = 50;
    ShotAt(level, 50, 50);
    level.Update(0.01f);
    EXPECT_EQ(tough->hp, 1);
    EXPECT_EQ(tough->hits, 1);
    EXPECT_FALSE(tough->remove);
    EXPECT_EQ(fx.Score(), 1);

    ShotAt(level, 50, 50);
    level.Update(0.01f);
    EXPECT_TRUE(tough->remove);
    // A point for each of the two hits and 5 more for the destruction, 7 in all.
    EXPECT_EQ(fx.Score(), 1 + 1 + 5);

    // A unit that refuses to die keeps its hp and is hit again.
    Dummy* stubborn = level.Add(new Dummy(CUnit::TYPE_ENEMY, 1));
    stubborn->dies = false;
    stubborn->x = 80, stubborn->y = 50;
    ShotAt(level, 80, 50);
    level.Update(0.01f);
    ShotAt(level, 80, 50);
    level.Update(0.01f);
    EXPECT_FALSE(stubborn->remove);
    // The hit would have brought hp to 0. The refusal leaves it at 1, so the next shot meets the
    // same state and OnHit runs again.
    EXPECT_EQ(stubborn->hp, 1);
    EXPECT_EQ(stubborn->hits, 2);
}

TEST(LevelContact, InvulnerableEnemyStopsShotsWithoutScore) {
    GameFixture fx;
    TestLevel level;
    level.scrollBlockers = 1;
    Dummy* wall = level.Add(new Dummy(CUnit::TYPE_ETOOTH, 1));
    // This flag, not the type, is what the test relies on: the shot is used up, but there is no
    // damage, no OnHit call and no score.
    wall->invulnerable = true;
    wall->x = 50, wall->y = 50;
    CShot* s = ShotAt(level, 50, 50);
    level.Update(0.01f);
    EXPECT_TRUE(s->remove);
    EXPECT_EQ(wall->hp, 1);
    EXPECT_EQ(wall->hits, 0);
    EXPECT_EQ(fx.Score(), 0);
    CUnit* spark = FindType(level, CUnit::TYPE_EXPLOSION);
    ASSERT_NE(spark, nullptr);
    // The spark is an explosion unit told apart by its sprite.
    EXPECT_EQ(spark->sprite, 16);
}

TEST(LevelContact, DestroyedChildNotifiesParent) {
    GameFixture fx;
    TestLevel level;
    level.scrollBlockers = 1;
    Dummy* owner = level.Add(new Dummy(CUnit::TYPE_EXPLOSION, 1)); // not collidable by shots
    owner->x = 10, owner->y = 10;
    Dummy* child = level.Add(new Dummy(CUnit::TYPE_ENEMY, 1));
    child->x = 100, child->y = 60;
    child->parent = owner;
    ShotAt(level, 100, 60);
    level.Update(0.01f);
    EXPECT_EQ(owner->childRemoved, 1);
    // The link is cut when the child is destroyed, not when it is deleted, so the later deletion
    // has no parent left to notify.
    EXPECT_EQ(child->parent, nullptr);
    level.Update(0.01f); // deleted without a second notification
    EXPECT_EQ(owner->childRemoved, 1);
}

TEST(LevelContact, GroupDropsOnePickupAtTheLastMember) {
    struct Case {
        // The pickup of the member destroyed last decides: {2, 2, 0} drops nothing, while {0, 0,
        // 1} drops sprite 10 although the first two carried none.
        int pickups[3];
        int expectedSprite; // 0: nothing drops
    } cases[] = {
        {{2, 2, 2}, 12},
        {{2, 2, 0}, 0},
        {{0, 0, 1}, 10},
    };
    for (const Case& c : cases) {
        GameFixture fx;
        TestLevel level;
        std::vector<CUnit*> members;
        for (int i = 0; i < 3; ++i) {
            CUnit* e = CreateUnit(CUnit::TYPE_EBORG);
            e->extra1 = 1;
            e->Init();
            // Set after Init, so that one shot is enough for each member.
            e->hp = 1;
            e->group = 4;
            e->pickup = c.pickups[i];
            // Far ahead of the restart position, so Restart counts the members without deleting
            // them.
            e->startX = 1000;
            level.pendingUnits.push_back(e);
            members.push_back(e);
        }
        // Restart fills groupCounts from pendingUnits, so the members have to be queued there
        // first; without the count of 3 the level could not tell which one is last.
        level.Restart(0);
        // Hands the units over: they are put into units below, and a pointer left in both lists
        // would have two owners.
        level.pendingUnits.clear();
        level.scrollBlockers = 1;
        for (int i = 0; i < 3; ++i) {
            // The members stand at 40, 70 and 100, too far apart for one shot to touch two of
            // them.
            members[i]->x = 40.0f + 30 * i;
            members[i]->y = 40;
            level.units.push_back(members[i]);
        }
        for (int i = 0; i < 3; ++i) {
            ShotAt(level, members[i]->x, 40);
            level.Update(0.01f);
            if (i < 2) {
                EXPECT_EQ(CountType(level, CUnit::TYPE_EXTRA), 0);
            }
        }
        CUnit* drop = FindType(level, CUnit::TYPE_EXTRA);
        if (c.expectedSprite == 0) {
            EXPECT_EQ(drop, nullptr);
        } else {
            ASSERT_NE(drop, nullptr);
            EXPECT_EQ(drop->sprite, c.expectedSprite);
            // The drop appears where the last member died, at x = 40 + 30 * 2.
            EXPECT_FLOAT_EQ(drop->x, 100);
        }
    }
}

TEST(LevelContact, PlayerCollectsPickupsAndCheckpoints) {
    GameFixture fx;
    TestLevel level;
    level.scrollBlockers = 1;
    CPlayer* ship = level.Add(new CPlayer());
    ship->x = 50, ship->y = 50;
    // The pickup raises the level of the weapon in use, so weaponLevel[1] is the one to change.
    ship->weapon = 1;
    level.player = ship;
    CExtra* speed = level.Add(new CExtra());
    speed->x = 50, speed->y = 50;
    level.Update(0.01f);
    EXPECT_TRUE(speed->remove); // deleted by the next update
    CExtra* weapon = level.Add(new CExtra());
    weapon->sprite = 12;
    weapon->x = 50, weapon->y = 50;
    CSaveSpot* spot = level.Add(new CSaveSpot());
    // The checkpoint event carries this value in p1, so a listener learns the position without
    // needing the unit, which is deleted soon after.
    spot->startX = 210;
    spot->x = 50, spot->y = 45;
    level.Update(0.01f);

    EXPECT_TRUE(weapon->remove);
    EXPECT_TRUE(spot->remove);
    EXPECT_EQ(ship->speedLevel, 1);
    EXPECT_EQ(ship->weaponLevel[1], 1);
    EXPECT_EQ(fx.Score(), 20);
    EXPECT_EQ(fx.Count(Vantor::GE_SPEED_UP), 1);
    ASSERT_EQ(fx.Count(Vantor::GE_WEAPON_UP), 1);
    ASSERT_EQ(fx.Count(Vantor::GE_CHECKPOINT), 1);
    for (const auto& e : fx.events) {
        if (e.type == Vantor::GE_WEAPON_UP) {
            EXPECT_EQ(e.p1, 1);
        }
        if (e.type == Vantor::GE_CHECKPOINT) {
            EXPECT_EQ(e.p1, 210);
        }
    }
}

TEST(LevelContact, EnemiesAndEnemyShotsKillThePlayer) {
    for (int kind : {CUnit::TYPE_ESHOT, CUnit::TYPE_ENEMY, CUnit::TYPE_ETOOTH, CUnit::TYPE_EBOSSEYE}) {
        // A new fixture and level for each kind, so the death count starts at 0 every time.
        GameFixture fx;
        TestLevel level;
        level.scrollBlockers = 1;
        CPlayer* ship = level.Add(new CPlayer());
        ship->x = 50, ship->y = 50;
        level.player = ship;
        Dummy* foe = level.Add(new Dummy(kind, 1));
        foe->sprite = 70; // even the eye's lid is deadly to touch
        foe->x = 52, foe->y = 50;
        level.Update(0.01f);
        EXPECT_TRUE(ship->remove) << kind;
        EXPECT_EQ(fx.Count(Vantor::GE_PLAYER_DIED), 1) << kind;
    }
}

TEST(LevelContact, EnemyShotSpritesAgainstPlayerShots) {
    GameFixture fx;
    TestLevel level;
    level.scrollBlockers = 1;
    // A plain enemy shot and a player shot pass through each other.
    CEShot* plain = level.Add(new CEShot(0));
    // The three pairs stand 30 pixels apart, so each shot meets only its own partner. Whether an
    // enemy shot reacts is decided by its sprite.
    plain->x = 30, plain->y = 30;
    CShot* s1 = ShotAt(level, 30, 30);
    // A shell stops the player shot.
    CEShot* shell = level.Add(new CEShot(0));
    shell->sprite = 44;
    shell->hitBox = {1, 1, 17, 7};
    shell->x = 60, shell->y = 30;
    CShot* s2 = ShotAt(level, 60, 30);
    // A bolt is turned towards the point kept in vx, vy.
    CEShot* bolt = level.Add(new CEShot(0));
    bolt->sprite = 71;
    bolt->hitBox = {0, 0, 11, 11};
    bolt->x = 90, bolt->y = 30;
    bolt->vx = 120, bolt->vy = 40;
    bolt->dirX = -1;
    CShot* s3 = ShotAt(level, 90, 30);
    level.Update(0.01f);
    EXPECT_FALSE(s1->remove);
    EXPECT_FALSE(plain->remove);
    EXPECT_TRUE(s2->remove);
    EXPECT_FALSE(shell->remove);
    EXPECT_TRUE(s3->remove);
    // The new direction is the difference to the kept point, not scaled to length 1: 120 - 90 = 30
    // and 40 - 30 = 10.
    EXPECT_FLOAT_EQ(bolt->dirX, 30);
    EXPECT_FLOAT_EQ(bolt->dirY, 10);
}

TEST(LevelContact, ReturnedBoltHurtsTheEyeAndItAnswersWithAFan) {
    GameFixture fx;
    TestLevel level;
    level.scrollBlockers = 1;
    // Two hit points, so the eye survives the bolt and can answer.
    Dummy* eye = level.Add(new Dummy(CUnit::TYPE_EBOSSEYE, 2));
    eye->sprite = 69;
    eye->x = 100, eye->y = 45;
    CEShot* bolt = level.Add(new CEShot(0));
    bolt->sprite = 71;
    bolt->x = 100, bolt->y = 45;
    level.Update(0.01f);
    EXPECT_TRUE(bolt->remove);
    EXPECT_EQ(eye->hp, 1);
    std::vector<CEShot*> fan;
    // The used bolt is of the same type and stays in the list until the next Update, so it has to
    // be left out.
    for (CUnit* u : level.units)
        if (u->type == CUnit::TYPE_ESHOT && u != bolt) fan.push_back(static_cast<CEShot*>(u));
    ASSERT_EQ(fan.size(), 7u);
    // The middle one of seven flies straight left. The first is at -30 degrees, which gives dirY =
    // 0.5, and starts 19 pixels left of the eye's centre.
    EXPECT_FLOAT_EQ(fan[3]->dirX, -1);
    EXPECT_NEAR(fan[0]->dirY, std::sin(30 * 3.14159265f / 180), 1e-4); // angle -30: -sin(-30)
    EXPECT_FLOAT_EQ(fan[0]->x, 81);
    EXPECT_EQ(fan[0]->speed, 40);

    // The bolt took one of the two hit points, so a single further hit is enough to destroy the
    // eye.
    CEShot* second = level.Add(new CEShot(0));
    second->x = 100, second->y = 45;
    level.Update(0.01f);
    EXPECT_TRUE(eye->remove);
}

TEST(LevelDone, BossDeathFliesTheShipOutThenReportsOnce) {
    GameFixture fx;
    TestLevel level;
    CPlayer* ship = level.Add(new CPlayer());
    ship->x = 20, ship->y = 45;
    level.player = ship;
    Dummy* boss = level.Add(new Dummy(CUnit::TYPE_ENEMY, 1));
    boss->flags = CUnit::Boss;
    boss->x = 120, boss->y = 45;
    // Marked dead by hand: the unit pass of the next Update deletes it, and the Boss flag is what
    // ends the level.
    boss->remove = true;
    level.Update(0.01f);
    EXPECT_TRUE(level.levelDone);
    EXPECT_FLOAT_EQ(level.doneTimer, 5);
    // Stops the test here if no music call was recorded, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(fx.host.music.empty());
    EXPECT_EQ(fx.host.music.back(), "stop");
    EXPECT_EQ(fx.host.sounds.back(), Vantor::SOUND_LEVELDONE);

    // The ship cannot die now: an enemy shot on it does nothing.
    CEShot* shot = level.Add(new CEShot(0));
    float scroll = level.scrollX;
    float x0 = ship->x;
    // 19 steps of 0.25 s make 4.75 s, just short of the 5 s on doneTimer; the twentieth step,
    // after the loop, reaches it. Quarters are exact in binary, so no rounding shifts the frame in
    // which the event is sent.
    for (int i = 0; i < 19; ++i) {
        // The ship moves on in each step, so the shot is put back on it before each Update.
        shot->x = ship->x;
        shot->y = ship->y;
        level.Update(0.25f);
    }
    EXPECT_FALSE(ship->remove);
    EXPECT_FLOAT_EQ(level.scrollX, scroll);
    // The ship flies right at 30 pixels a second by itself, 142.5 in all, while the view stands
    // still and no control is held.
    EXPECT_FLOAT_EQ(ship->x - x0, 30 * 0.25f * 19);
    EXPECT_EQ(fx.Count(Vantor::GE_LEVEL_DONE), 0);
    level.Update(0.25f);
    EXPECT_EQ(fx.Count(Vantor::GE_LEVEL_DONE), 1);
}
