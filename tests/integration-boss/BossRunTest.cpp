// The bosses through the real program: a headless run from the menu with the Shift cheat held and
// the fire key down, the ship sweeping up and down, read back from the trace file.

#include "game/Level.h"
#include "game/Unit.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

class BossRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_bossrun_");
        BuildProgram(root, root, {"images", "sounds"});
        fs::create_directories(program / "data");
    }

    // The shipped level `from` as level `to` of this program folder.
    void UseShipped(int from, int to) {
        fs::copy_file(fs::path(VANTOR_PROGRAM_DIR) / "data" / ("level" + std::to_string(from) + ".dat"),
                      program / "data" / ("level" + std::to_string(to) + ".dat"),
                      fs::copy_options::overwrite_existing);
    }

    // A small arena with the gun platform as level n: a floor, a ceiling and the boss.
    void WritePlatformArena(int n) {
        CLevel level;
        level.Create(60, CLevel::kRows);
        for (int x = 0; x < level.width; ++x) {
            level.SetTile(x, 0, 37 + x % 2);
            level.SetTile(x, CLevel::kRows - 1, 35 + x % 2);
        }
        CUnit* base = CreateUnit(CUnit::TYPE_EBOSS1HEAD);
        base->startX = 30;
        base->x = 160;
        base->y = 45;
        base->hp = 30;
        base->Init();
        level.pendingUnits.push_back(base);
        ASSERT_TRUE(
            level.SaveLevelFile((program / "data" / ("level" + std::to_string(n) + ".dat")).string()));
    }

    // P from the menu, Shift and fire held; then `sweeps` rounds of the ship flying up to the top,
    // down to the bottom and back to the middle (7.8 s each), or a plain wait when it stays level.
    static std::string Script(int sweeps, int levelWait = 0) {
        std::ostringstream s;
        s << "wait 5\ntap P\ndown LShift\ndown RControl\n";
        if (levelWait) s << "wait " << levelWait << "\n";
        for (int i = 0; i < sweeps; ++i)
            s << "down Up\nwait 130\nup Up\ndown Down\nwait 260\nup Down\ndown Up\nwait 130\nup Up\n";
        return s.str();
    }

    // The lines that are not score events.
    std::vector<std::string> Story() {
        std::vector<std::string> out;
        for (const TraceLine& t : Trace()) {
            const std::string& l = t.what;
            if (l.rfind("event=SCORE", 0) != 0 && l.rfind("event=WEAPON_UP", 0) != 0 &&
                l.rfind("event=SPEED_UP", 0) != 0 && l.rfind("event=CHECKPOINT", 0) != 0)
                out.push_back(l);
        }
        return out;
    }
};

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

} // namespace

// Each boss alone, as the first level: the cheating ship fires until the boss dies and the level
// is done.
TEST_F(BossRun, GunPlatform) {
    WritePlatformArena(1);
    ASSERT_EQ(RunScript(Script(150)), 0);
    std::vector<std::string> story = Story();
    EXPECT_NE(std::find(story.begin(), story.end(), "event=LEVEL_DONE level=1"), story.end()) << Join(story);
    EXPECT_EQ(std::count(story.begin(), story.end(), "event=PLAYER_DIED"), 0);
}

TEST_F(BossRun, Eye) {
    UseShipped(2, 1);
    ASSERT_EQ(RunScript(Script(0, 30000)), 0); // the station, then the eye: the bolts come straight back
    std::vector<std::string> story = Story();
    EXPECT_NE(std::find(story.begin(), story.end(), "event=LEVEL_DONE level=1"), story.end()) << Join(story);
}

TEST_F(BossRun, Heart) {
    UseShipped(3, 1);
    ASSERT_EQ(RunScript(Script(300)), 0); // 80 segments of ten hits each take a while without aiming
    std::vector<std::string> story = Story();
    EXPECT_NE(std::find(story.begin(), story.end(), "event=LEVEL_DONE level=1"), story.end()) << Join(story);
}

TEST_F(BossRun, Brain) {
    UseShipped(4, 1);
    ASSERT_EQ(RunScript(Script(100)), 0);
    std::vector<std::string> story = Story();
    EXPECT_NE(std::find(story.begin(), story.end(), "event=LEVEL_DONE level=1"), story.end()) << Join(story);
}

// From the menu through the four shipped levels and their bosses to the end screen.
TEST_F(BossRun, MenuThroughFourBossesToTheEndScreen) {
    for (int n = 1; n <= 4; ++n)
        UseShipped(n, n);
    ASSERT_EQ(RunScript(Script(400)), 0);
    std::vector<std::string> story = Story();
    std::vector<std::string> expected = {"state=GSMenu", "state=GSGame",
                                         "level=1",      "event=LEVEL_DONE level=1",
                                         "level=2",      "event=LEVEL_DONE level=2",
                                         "level=3",      "event=LEVEL_DONE level=3",
                                         "level=4",      "event=LEVEL_DONE level=4",
                                         "state=GSDone"};
    ASSERT_GE(story.size(), expected.size()) << Join(story);
    EXPECT_EQ(std::vector<std::string>(story.begin(), story.begin() + expected.size()), expected)
        << Join(story);
}
