/*
 * Covers the ground that the other game tests stand on: a unit's hit box, age and lifetime, the
 * factory, the overlap test, the tile map and copies of a level. The units and maps are set up by
 * hand and called directly, with values placed just on either side of a limit.
 */
#include "GameTestSupport.h"

#include "game/Unit.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Unit, HitBoxIsCentredOnTheUnit) {
    struct Case {
        float x, y;
        tHitBox local, expected;
    } cases[] = {
        {50, 40, {0, 0, 10, 10}, {45, 35, 55, 45}},
        {10.7f, 20.2f, {0, 0, 10, 10}, {5, 15, 15, 25}},
        {-3.9f, 0, {0, 0, 10, 10}, {-8, -5, 2, 5}}, // truncation toward zero
        {100, 50, {1, 1, 13, 8}, {95, 47, 107, 54}},
    };
    for (const Case& c : cases) {
        CUnit u;
        u.x = c.x;
        u.y = c.y;
        u.hitBox = c.local;
        tHitBox b = u.GetHitBox();
        EXPECT_EQ(b.left, c.expected.left) << c.x;
        EXPECT_EQ(b.top, c.expected.top) << c.x;
        EXPECT_EQ(b.right, c.expected.right) << c.x;
        EXPECT_EQ(b.bottom, c.expected.bottom) << c.x;
    }
}

TEST(Unit, LifeTimeCountsDownToRemoval) {
    TestLevel level;
    CUnit forever;
    for (int i = 0; i < 100; ++i)
        forever.Update(&level, 0.1f);
    EXPECT_FALSE(forever.remove);
    // Adding 0.1f a hundred times gathers rounding errors, hence the tolerance.
    EXPECT_NEAR(forever.age, 10.0f, 1e-3);

    CUnit shortLived;
    shortLived.lifeTime = 0.5f;
    shortLived.Update(&level, 0.25f);
    EXPECT_FALSE(shortLived.remove);
    // 0.5 and 0.25 are exact in binary, so the lifetime lands on exactly 0, and 0 already means
    // removal.
    shortLived.Update(&level, 0.25f);
    EXPECT_TRUE(shortLived.remove);
}

TEST(Unit, FactoryCreatesTheTableAndNothingElse) {
    const int made[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 19, 20, 21};
    for (int id : made) {
        // The caller owns what the factory returns; an id without a class gives null.
        std::unique_ptr<CUnit> u(CreateUnit(id));
        ASSERT_NE(u, nullptr) << id;
        EXPECT_EQ(u->type, id);
    }
    for (int id : {14, 15, 16, 25, -1, 1000})
        EXPECT_EQ(CreateUnit(id), nullptr) << id;

    std::unique_ptr<CUnit> shot(CreateUnit(1));
    EXPECT_EQ(shot->vx, 100);
    EXPECT_EQ(shot->vy, 0);
}

TEST(Unit, OverlapRules) {
    TestLevel level;
    CUnit a, b;
    a.x = 50, a.y = 50;
    b.x = 60, b.y = 50; // boxes (45..55) and (55..65) touch: right edges are exclusive
    EXPECT_FALSE(level.Overlaps(&a, &b));
    // The box of b now runs from 54 to 64 and shares one pixel column with a.
    b.x = 59;
    EXPECT_TRUE(level.Overlaps(&a, &b));
    b.noCollide = true;
    EXPECT_FALSE(level.Overlaps(&a, &b));
    EXPECT_FALSE(level.Overlaps(&b, &a));
    b.noCollide = false;

    // Circle against box: distance to the nearest box point, edges inclusive.
    CUnit c;
    c.circleHit = true;
    c.radius = 5;
    c.x = 60, c.y = 50; // 5 px right of a's right edge (55)
    EXPECT_FALSE(level.Overlaps(&a, &c));
    c.x = 59.9f;
    EXPECT_TRUE(level.Overlaps(&c, &a));
    c.x = 50; // centre inside the box
    c.radius = 0.001f;
    EXPECT_TRUE(level.Overlaps(&a, &c));

    // Two circles: centres closer than the sum of the radii.
    CUnit d;
    d.circleHit = true;
    d.radius = 3;
    c.radius = 2;
    // c is at x = 50, so the distance is exactly 2 + 3 = 5, which does not count as a hit; 4.9
    // does.
    d.x = 55, d.y = 50;
    EXPECT_FALSE(level.Overlaps(&c, &d));
    d.x = 54.9f;
    EXPECT_TRUE(level.Overlaps(&c, &d));
}

TEST(TileLayer, OutsideReadsResizeAndDefaults) {
    Nuvo::Gamebase::TileLayer2D<int> map;
    EXPECT_EQ(map.GetTile(0, 0), 0); // no cells
    map.SetTile(0, 0, 5);
    map.Create(3, 2);
    map.SetTile(2, 1, 7);
    map.SetTile(3, 1, 9); // outside: ignored
    map.SetTile(-1, 0, 9);
    EXPECT_EQ(map.GetTile(2, 1), 7);
    int& outside = map.GetTile(5, 5);
    outside = 42; // writing through the outside reference changes no cell
    EXPECT_EQ(map.GetTile(5, 5), 0);
    // Cutting the map to one row drops the 7 at (2, 1); that position is now outside and reads as
    // the default.
    map.Resize(4, 1);
    EXPECT_EQ(map.width, 4);
    EXPECT_EQ(map.GetTile(2, 0), 0);
    EXPECT_EQ(map.GetTile(2, 1), 0);
    map.Resize(0, 3); // ignored
    EXPECT_EQ(map.width, 4);
    map.SetDefault(1);
    // The cells this adds are filled with the new default, and reads outside the map return it
    // too.
    map.Resize(5, 2);
    EXPECT_EQ(map.GetTile(4, 1), 1);
    EXPECT_EQ(map.GetTile(9, 9), 1);
    map.wrapX = true;
    // With a width of 5, column -5 wraps round to column 0.
    EXPECT_EQ(map.GetTile(-5, 1), map.GetTile(0, 1));
}

TEST(Level, CopiesShareUnitsWithoutDeletingThem) {
    auto* source = new TestLevel(3, 1);
    source->SetTile(1, 0, 4);
    CUnit* shared = CreateUnit(3);
    source->units.push_back(shared);
    {
        // The copy has its own tiles but the same unit pointers. The block ends its life before
        // the source is checked, so a shared unit deleted with the copy would show up below.
        CLevel copy(*source);
        EXPECT_EQ(copy.units.front(), shared);
        EXPECT_EQ(copy.GetTile(1, 0), 4);
        copy.SetTile(1, 0, 0);
        copy.ClearUnits();                   // forgets, does not delete
        copy.units.push_back(CreateUnit(5)); // its own from now on: deleted with it
    }
    EXPECT_EQ(source->GetTile(1, 0), 4);
    EXPECT_EQ(source->units.front()->type, 3); // still alive
    delete source;
}
