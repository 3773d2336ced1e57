#include "BossTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One frame of a scripted player: the ship steers to the eye or to the part of the gun platform it
// can hurt and keeps firing; shots are also put in front of every worm segment that is out and of
// the brain (their rings and worms move too much for a simple steering script).
void DriveFrame(CLevel& level, GameFixture& fx, CPlayer* ship, int frame) {
    const CUnit* steer = nullptr;
    std::vector<CUnit*> targets;
    for (CUnit* u : level.units) {
        if (u->remove) continue;
        if (u->type == CUnit::TYPE_EBOSSEYE && u->sprite == 69) steer = u;
        if (u->type == CUnit::TYPE_EBOSS1HEAD && !u->invulnerable) steer = u;
        if (u->type == CUnit::TYPE_EBRAIN) targets.push_back(u);
        if (u->type == CUnit::TYPE_ESATELLITE && u->parent && u->parent->type == CUnit::TYPE_EWORM &&
            !u->noCollide)
            targets.push_back(u);
    }
    // Pickups swallow shots: fly over and take them first.
    const CUnit* pickup = nullptr;
    for (const CUnit* u : level.units)
        if (u->type == CUnit::TYPE_EXTRA && !u->remove && u->x < level.scrollX + 150) pickup = u;
    SteerTo(fx, ship, pickup ? pickup->y : steer ? steer->y : 45);
    float wantX = pickup ? pickup->x : level.scrollX + 20;
    if (wantX > ship->x + 1) fx.host.held.insert(Vantor::CONTROL_RIGHT);
    if (wantX < ship->x - 1) fx.host.held.insert(Vantor::CONTROL_LEFT);
    if (frame % 6 == 0) {
        for (CUnit* t : targets) {
            CShot* shot = new CShot(100, 0);
            shot->x = t->x - (t->type == CUnit::TYPE_EBRAIN ? 35 : 3);
            shot->y = t->y;
            level.units.push_back(shot);
        }
    }
}

} // namespace

class BossLevel : public ::testing::TestWithParam<std::pair<int, int>> {};

// Each shipped level holds its boss and can be played through to the level-done event.
TEST_P(BossLevel, HoldsItsBossAndEndsWithLevelDone) {
    const int number = GetParam().first;
    const int bossType = GetParam().second;
    GameFixture fx;
    TestLevel level;
    ASSERT_TRUE(level.LoadLevelFile(std::string(VANTOR_SOURCE_DIR) + "/data/level" + std::to_string(number) +
                                    ".dat"));
    int bosses = 0;
    for (const CUnit* u : level.pendingUnits)
        bosses += u->type == bossType;
    EXPECT_EQ(bosses, 1);

    CPlayer* ship = AddCheatingShip(level, fx);
    ship->weaponLevel[0] = 3;
    level.Restart(0);
    for (int frame = 0; frame < 60 * 600 && fx.Count(Vantor::GE_LEVEL_DONE) == 0; ++frame) {
        DriveFrame(level, fx, ship, frame);
        level.Update(1.0f / 60);
        ASSERT_NE(level.player, nullptr);
    }
    EXPECT_EQ(fx.Count(Vantor::GE_LEVEL_DONE), 1);
    EXPECT_EQ(fx.Count(Vantor::GE_PLAYER_DIED), 0);
    EXPECT_EQ(CountType(level, bossType), 0);
    EXPECT_EQ(level.scrollBlockers, 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, BossLevel,
                         ::testing::Values(std::make_pair(1, int(CUnit::TYPE_EBOSS1HEAD)),
                                           std::make_pair(2, int(CUnit::TYPE_EBOSSEYE)),
                                           std::make_pair(3, int(CUnit::TYPE_EBOSSHEART)),
                                           std::make_pair(4, int(CUnit::TYPE_EBRAIN))),
                         [](const auto& info) { return "Level" + std::to_string(info.param.first); });
