#include "GameTestSupport.h"

#include "game/Player.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string ShippedPath(int number) {
    return std::string(VANTOR_SOURCE_DIR) + "/data/level" + std::to_string(number) + ".dat";
}

bool IsBossType(int type) {
    return type == CUnit::TYPE_EBOSS1HEAD || type == CUnit::TYPE_EBOSSEYE || type == CUnit::TYPE_EBOSSHEART ||
           type == CUnit::TYPE_EBRAIN;
}

} // namespace

// Across the four shipped levels every enemy kind, the pickups and the checkpoints are placed
// somewhere, and each level has its own boss: platform, eye, heart, brain in that order.
TEST(ShippedLevels, EveryKindIsPlacedAndEachLevelHasItsBoss) {
    const int bosses[4] = {CUnit::TYPE_EBOSS1HEAD, CUnit::TYPE_EBOSSEYE, CUnit::TYPE_EBOSSHEART, CUnit::TYPE_EBRAIN};
    std::set<int> placed;
    for (int n = 1; n <= 4; ++n) {
        GameFixture fx;
        TestLevel level;
        ASSERT_TRUE(level.LoadLevelFile(ShippedPath(n)));
        int count = 0;
        for (CUnit* u : level.pendingUnits) {
            placed.insert(u->type);
            if (IsBossType(u->type)) {
                EXPECT_EQ(u->type, bosses[n - 1]) << "level " << n;
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << "level " << n;
    }
    for (int kind : {3, 5, 6, 7, 8, 9, 10, 11, 12, 17, 19, 20, 21})
        EXPECT_TRUE(placed.count(kind)) << "no shipped level has a unit of type " << kind;
}

class ShippedLevel : public ::testing::TestWithParam<int> {};

// Each level runs two to four minutes at the scroll speed before its boss, has a checkpoint in the
// last stretch before the boss, places nothing after the boss, and the boss is the last thing met.
TEST_P(ShippedLevel, EndsAtItsBossWithACheckpointBefore) {
    GameFixture fx;
    TestLevel level;
    ASSERT_TRUE(level.LoadLevelFile(ShippedPath(GetParam())));
    level.Restart(0);
    ASSERT_FALSE(level.pendingUnits.empty());
    const CUnit* last = level.pendingUnits.back();
    ASSERT_TRUE(IsBossType(last->type));
    EXPECT_GE(last->startX, 1200) << "shorter than two minutes";
    EXPECT_LE(last->startX, 2400) << "longer than four minutes";
    int lastCheckpoint = -1;
    for (const CUnit* u : level.pendingUnits)
        if (u->type == CUnit::TYPE_SAVESPOT) lastCheckpoint = u->startX;
    EXPECT_GT(lastCheckpoint, last->startX - 300);
    EXPECT_LT(lastCheckpoint, last->startX);
    // The map reaches past the view at the boss.
    EXPECT_GE(level.width * 7, last->startX + 160);
}

// Flies through a shipped level with a ship that cannot die and fires all the time: every unit
// kind the level places comes to life, the world keeps running, shooting scores, and once the
// boss is out the scrolling stands still.
TEST_P(ShippedLevel, EveryPlacedKindSpawnsAndTheBossHoldsTheView) {
    GameFixture fx;
    TestLevel level;
    ASSERT_TRUE(level.LoadLevelFile(ShippedPath(GetParam())));
    std::set<int> placed;
    for (CUnit* u : level.pendingUnits)
        placed.insert(u->type);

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
    for (int frame = 0; frame < 30000 && !level.pendingUnits.empty(); ++frame) {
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

    const float held = level.scrollX;
    for (int frame = 0; frame < 300; ++frame)
        level.Update(0.01f);
    EXPECT_GT(level.scrollBlockers, 0);
    EXPECT_FLOAT_EQ(level.scrollX, held);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevel, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });
