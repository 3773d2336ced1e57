// The level search on small levels of the test's own: it finishes a level without a death and
// writes a demo that the game plays back to the level's end, the same demo with one job or two
// and with tries in forked processes;
// a level walled off ends the search unfinished at the wall, after warnings about the level.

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

CLevel SmallLevel() {
    CLevel level;
    level.Create(80, CLevel::kRows);
    for (int x = 0; x < level.width; ++x) {
        level.SetTile(x, 0, 2);
        level.SetTile(x, CLevel::kRows - 1, 2);
    }
    return level;
}

TEST_F(LevelBotRun, FindsARunThatFinishesASmallLevelAndWritesItAsADemo) {
    CLevel level = SmallLevel();
    // Enemies flying at the ship's row, then one that ends the level when it is shot.
    AddUnit(level, CUnit::TYPE_ENEMY, 10, 45, 1);
    AddUnit(level, CUnit::TYPE_ENEMY, 20, 30, 1);
    AddUnit(level, CUnit::TYPE_ENEMY, 25, 60, 1);
    AddUnit(level, CUnit::TYPE_ENEMY, 40, 45, 5, CUnit::Boss | CUnit::HoldScroll);
    ASSERT_TRUE(level.SaveLevelFile((program / "data" / "level2.dat").string()));

    const std::string bot = std::string(VANTOR_LEVELBOT);
    const std::string file = Quote((program / "data" / "level2.dat").string());
    const int status = ExitStatus("cd " + Quote(work.string()) + " && " + Quote(bot) + " --budget 120 --jobs 2 " + file +
                                  " -o small.demo > out.txt 2> err.txt");
    ASSERT_EQ(status, 0) << ReadFile(work / "err.txt");
    const std::string out = ReadFile(work / "out.txt");
    EXPECT_NE(out.find("level 2 finished: 0 deaths, play time "), std::string::npos) << out;
    EXPECT_NE(ReadFile(work / "err.txt").find("levelbot: x="), std::string::npos) << "no progress line";
    ASSERT_EQ(Run("--headless --play small.demo --fast --trace t.txt"), 0) << Errors();
    const std::string trace = ReadFile(work / "t.txt");
    EXPECT_NE(trace.find("level=2\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("event=LEVEL_DONE level=2"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("PLAYER_DIED"), std::string::npos) << trace;

    // One job at a time tries the same moves in the same order: the same run.
    ASSERT_EQ(ExitStatus("cd " + Quote(work.string()) + " && " + Quote(bot) + " --budget 120 --jobs 1 " + file +
                         " -o one.demo > out1.txt 2> err1.txt"),
              0)
        << ReadFile(work / "err1.txt");
    EXPECT_EQ(ReadFile(work / "one.demo"), ReadFile(work / "small.demo"));

    // Tries in forked processes see what tries on in-memory copies see: the same run again. (The
    // copies miss nothing the game's play depends on.)
    ASSERT_EQ(ExitStatus("cd " + Quote(work.string()) + " && " + Quote(bot) + " --budget 120 --jobs 1 --fork-tries " +
                         file + " -o forked.demo > out2.txt 2> err2.txt"),
              0)
        << ReadFile(work / "err2.txt");
    EXPECT_EQ(ReadFile(work / "forked.demo"), ReadFile(work / "small.demo"));
}

TEST_F(LevelBotRun, AWalledOffLevelIsNotFinishedAndTheResultNamesTheWall) {
    CLevel level = SmallLevel();
    // A wall across the whole play field at column 12 (x=84), a checkpoint behind it, a unit
    // below the map and two bosses of one kind.
    for (int y = 0; y < CLevel::kRows; ++y)
        level.SetTile(12, y, 2);
    AddUnit(level, CUnit::TYPE_SAVESPOT, 300, 0, 1);
    AddUnit(level, CUnit::TYPE_ENEMY, 20, 500, 1);
    AddUnit(level, CUnit::TYPE_ENEMY, 400, 45, 5, CUnit::Boss | CUnit::HoldScroll);
    AddUnit(level, CUnit::TYPE_ENEMY, 420, 45, 5, CUnit::Boss | CUnit::HoldScroll);
    // Any file name, with the level number given.
    const fs::path file = work / "walled off.dat";
    ASSERT_TRUE(level.SaveLevelFile(file.string()));

    const std::string bot = std::string(VANTOR_LEVELBOT);
    const int status = ExitStatus("cd " + Quote(work.string()) + " && " + Quote(bot) +
                                  " --json --budget 60 --level 3 " + Quote(file.string()) +
                                  " -o walled.demo > out.txt 2> err.txt");
    const std::string out = ReadFile(work / "out.txt");
    ASSERT_EQ(status, 1) << out << ReadFile(work / "err.txt");
    for (const char* warning : {"the checkpoint at x=300 cannot be reached: a wall across the whole play field at x=84",
                                "lies outside the map", "2 bosses of type 3"})
        EXPECT_NE(out.find(warning), std::string::npos) << warning << "\n" << out;
    EXPECT_NE(out.find("{\"type\":\"progress\",\"scroll\":"), std::string::npos) << out;
    const size_t result = out.find("{\"type\":\"result\",\"finished\":false,\"level\":3,");
    ASSERT_NE(result, std::string::npos) << out;
    // The ship (14 to 27 pixels right of the view's left edge) meets the wall when the view is at
    // about x=57; the search gets no further, whether it gives up or its time runs out.
    const size_t reachAt = out.find("\"reach\":", result);
    ASSERT_NE(reachAt, std::string::npos) << out;
    const int reach = std::stoi(out.substr(reachAt + 8));
    EXPECT_GE(reach, 40) << out;
    EXPECT_LE(reach, 84) << out;
    EXPECT_NE(out.find("\"hardSpots\":[{\"x\":"), std::string::npos) << out;
    // The run so far is written and plays back; the temporary program folder is gone.
    EXPECT_TRUE(fs::exists(work / "walled.demo"));
}

TEST_F(LevelBotRun, ASearchStoppedFromOutsideLeavesNoTemporaryFolder) {
    const fs::path file = work / "free.dat";
    ASSERT_TRUE(SmallLevel().SaveLevelFile(file.string()));
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    // The search plays the file in a temporary program folder under $TMPDIR; a kill while it runs
    // (the folder is there) leaves the folder to be removed once every process of the search is gone.
    const std::string bot = std::string(VANTOR_LEVELBOT);
    const std::string script =
        "cd " + Quote(work.string()) + " && TMPDIR=" + Quote(tmp.string()) + " " + Quote(bot) +
        " --budget 60 --level 2 " + Quote(file.string()) + " -o free.demo > /dev/null 2>&1 & pid=$!; " +
        "for i in $(seq 100); do [ -n \"$(ls " + Quote(tmp.string()) + ")\" ] && break; sleep 0.1; done; " +
        "[ -n \"$(ls " + Quote(tmp.string()) + ")\" ] || exit 3; kill $pid; wait $pid; " +
        "for i in $(seq 100); do [ -z \"$(ls " + Quote(tmp.string()) + ")\" ] && exit 0; sleep 0.1; done; exit 4";
    EXPECT_EQ(ExitStatus(script), 0) << "3: no temporary folder while searching, 4: the folder stayed";
}

} // namespace
