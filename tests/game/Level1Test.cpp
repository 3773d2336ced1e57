#include "GameTestSupport.h"

#include "game/Player.h"

#include <gtest/gtest.h>

#include <set>

// Flies through the shipped first level with a ship that cannot die and fires all the time: every
// unit kind the level places comes to life, the world keeps running, and shooting scores.
TEST(Level1, EveryPlacedKindSpawnsAndTheWorldRuns) {
    GameFixture fx;
    TestLevel level;
    ASSERT_TRUE(level.LoadLevelFile(std::string(VANTOR_SOURCE_DIR) + "/data/level1.dat"));
    std::set<int> placed;
    for (CUnit* u : level.pendingUnits)
        placed.insert(u->type);
    for (int kind : {3, 5, 6, 7, 8, 9, 10, 11, 12, 17, 19, 20, 21})
        EXPECT_TRUE(placed.count(kind)) << "level 1 has no unit of type " << kind;

    CPlayer* ship = new CPlayer();
    ship->x = 14;
    ship->y = 45;
    level.units.push_back(ship);
    level.player = ship;
    level.Restart(0);
    fx.host.shift = true;
    fx.host.held = {Vantor::CONTROL_FIRE};

    std::set<int> seen;
    size_t most = 0;
    for (int frame = 0; frame < 20000 && !level.pendingUnits.empty(); ++frame) {
        // Steer towards the height of the nearest enemy ahead.
        const CUnit* target = nullptr;
        for (const CUnit* u : level.units)
            if (CLevel::IsEnemyKind(u) && !u->invulnerable && u->x > ship->x && (!target || u->x < target->x))
                target = u;
        fx.host.held = {Vantor::CONTROL_FIRE};
        if (target && target->y < ship->y - 2) fx.host.held.insert(Vantor::CONTROL_UP);
        if (target && target->y > ship->y + 2) fx.host.held.insert(Vantor::CONTROL_DOWN);
        level.Update(0.01f);
        for (CUnit* u : level.units)
            seen.insert(u->type);
        most = std::max(most, level.units.size());
        ASSERT_NE(level.player, nullptr);
    }
    EXPECT_TRUE(level.pendingUnits.empty());
    for (int kind : placed)
        if (kind != CUnit::TYPE_SAVESPOT) {
            EXPECT_TRUE(seen.count(kind)) << kind;
        }
    EXPECT_GT(fx.Score(), 100);
    EXPECT_EQ(fx.Count(Vantor::GE_PLAYER_DIED), 0);
    EXPECT_LT(most, 400u);
}
