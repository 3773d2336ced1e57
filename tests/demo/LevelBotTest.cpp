// The level search on a small level of the test's own: it finishes the level without a death and
// writes a demo that the game plays back to the level's end.

#include "game/Level.h"
#include "game/Unit.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

class LevelBotRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_levelbot_");
        BuildProgram(root, root / "work", {"images", "sounds"});
        fs::create_directories(program / "data");
    }
};

void AddUnit(CLevel& level, int type, int startX, float y, int hp, uint32_t flags = 0) {
    CUnit* u = CreateUnit(type);
    ASSERT_NE(u, nullptr);
    u->type = type;
    u->startX = startX;
    u->x = 160;
    u->y = y;
    u->hp = hp;
    u->flags = flags;
    level.pendingUnits.push_back(u);
}

TEST_F(LevelBotRun, FindsARunThatFinishesASmallLevelAndWritesItAsADemo) {
    CLevel level;
    level.Create(80, CLevel::kRows);
    for (int x = 0; x < level.width; ++x) {
        level.SetTile(x, 0, 2);
        level.SetTile(x, CLevel::kRows - 1, 2);
    }
    // Enemies flying at the ship's row, then one that ends the level when it is shot.
    AddUnit(level, CUnit::TYPE_ENEMY, 10, 45, 1);
    AddUnit(level, CUnit::TYPE_ENEMY, 20, 30, 1);
    AddUnit(level, CUnit::TYPE_ENEMY, 25, 60, 1);
    AddUnit(level, CUnit::TYPE_ENEMY, 40, 45, 5, CUnit::Boss | CUnit::HoldScroll);
    ASSERT_TRUE(level.SaveLevelFile((program / "data" / "level2.dat").string()));

    const std::string bot = std::string(VANTOR_LEVELBOT);
    const int status =
        ExitStatus("cd " + Quote(work.string()) + " && " + Quote(bot) + " --budget 120 " +
                   Quote((program / "data" / "level2.dat").string()) + " -o small.demo > out.txt 2> err.txt");
    ASSERT_EQ(status, 0) << ReadFile(work / "err.txt");
    const std::string out = ReadFile(work / "out.txt");
    EXPECT_NE(out.find("level 2 finished: 0 deaths, play time "), std::string::npos) << out;
    ASSERT_EQ(Run("--headless --play small.demo --fast --trace t.txt"), 0) << Errors();
    const std::string trace = ReadFile(work / "t.txt");
    EXPECT_NE(trace.find("level=2\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("event=LEVEL_DONE level=2"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("PLAYER_DIED"), std::string::npos) << trace;
}

} // namespace
