// The play state through the real program: a headless run with a script of keys, read back from
// the trace file and the screenshots. Every test gets its own program folder (a copy of the binary
// in Release/, the pictures and sounds linked in, level files of its own) and runs in it.

#include "game/Level.h"
#include "game/Unit.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

class PlayRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_playrun_");
        BuildProgram(root, root, {"images", "sounds"});
        fs::create_directories(program / "data");
    }

    std::string Bytes(const std::string& file) { return ReadFile(work / file); }

    // Writes data/level<n>.dat: an open corridor of `length` cells, with `fill` called to add
    // walls and units.
    template <class Fill> void WriteLevel(int n, int length, Fill fill) {
        CLevel level;
        level.Create(length, CLevel::kRows);
        fill(level);
        ASSERT_TRUE(
            level.SaveLevelFile((program / "data" / ("level" + std::to_string(n) + ".dat")).string()));
    }

    static void AddUnit(CLevel& level, int type, int startX, float x, float y, uint32_t flags = 0) {
        CUnit* u = CreateUnit(type);
        ASSERT_NE(u, nullptr);
        u->type = type;
        u->startX = startX;
        u->x = x;
        u->y = y;
        u->flags = flags;
        level.pendingUnits.push_back(u);
    }

    static void Floor(CLevel& level) {
        for (int x = 0; x < level.width; ++x)
            level.SetTile(x, CLevel::kRows - 1, 2);
    }
};

int Count(const std::vector<TraceLine>& lines, const std::string& what) {
    int n = 0;
    for (const TraceLine& l : lines)
        n += l.what == what;
    return n;
}

int CountPrefix(const std::vector<TraceLine>& lines, const std::string& prefix) {
    int n = 0;
    for (const TraceLine& l : lines)
        n += l.what.rfind(prefix, 0) == 0;
    return n;
}

// The frame of the first line with that text after `from`, or -1.
long FrameOf(const std::vector<TraceLine>& lines, const std::string& what, long from = -1) {
    for (const TraceLine& l : lines)
        if (l.frame > from && l.what == what) return l.frame;
    return -1;
}

std::string Dump(const std::vector<TraceLine>& lines) {
    std::ostringstream out;
    for (const TraceLine& l : lines)
        out << l.frame << ' ' << l.what << '\n';
    return out.str();
}

} // namespace

TEST_F(PlayRun, StartFromTheMenuFireAndScore) {
    // A row of plain enemies coming straight at the ship.
    WriteLevel(1, 100, [](CLevel& level) {
        for (int i = 0; i < 6; ++i)
            AddUnit(level, CUnit::TYPE_ENEMY, 10 + 8 * i, 160, 45);
    });
    ASSERT_EQ(RunScript("wait 20\ntap P\nwait 10\ndown RControl\nwait 600\nup RControl\nwait 5\n"), 0);
    const auto trace = Trace();
    SCOPED_TRACE(Dump(trace));
    const long start = FrameOf(trace, "state=GSGame");
    ASSERT_GT(start, 0);
    EXPECT_EQ(FrameOf(trace, "level=1"), start);
    EXPECT_GE(CountPrefix(trace, "event=SCORE p="), 6);
    EXPECT_EQ(Count(trace, "event=PLAYER_DIED"), 0);
    // The score line carries the running total.
    long total = 0;
    for (const TraceLine& l : trace) {
        if (l.what.rfind("event=SCORE", 0) != 0) continue;
        int p = 0;
        long s = 0;
        ASSERT_EQ(std::sscanf(l.what.c_str(), "event=SCORE p=%d score=%ld", &p, &s), 2) << l.what;
        total += p;
        EXPECT_EQ(s, total);
    }
}

TEST_F(PlayRun, TheShippedFirstLevelPlays) {
    const fs::path shipped = fs::path(VANTOR_PROGRAM_DIR) / "data" / "level1.dat";
    if (!fs::exists(shipped)) GTEST_SKIP() << "no data/level1.dat";
    fs::copy_file(shipped, program / "data" / "level1.dat");
    ASSERT_EQ(RunScript("wait 20\ntap P\ndown RControl\nwait 1000\n"), 0);
    const auto trace = Trace();
    SCOPED_TRACE(Dump(trace));
    EXPECT_GT(FrameOf(trace, "state=GSGame"), 0);
    EXPECT_GT(FrameOf(trace, "level=1"), 0);
    EXPECT_GT(CountPrefix(trace, "event=SCORE p="), 0);
}

TEST_F(PlayRun, FlyIntoTheFloorDieAndRespawnWithSpace) {
    WriteLevel(1, 200, [](CLevel& level) { Floor(level); });
    // Down into the floor with Space held from before the death (a player who fires with Space):
    // the held key must not restart the ship at once. Wait well past the death; a new Space press
    // respawns; then fly level for a while.
    ASSERT_EQ(RunScript("tap P\nwait 10\ndown Space\ndown Down\nwait 300\nup Down\nwait 300\nshot dead.png\n"
                        "up Space\nwait 5\ntap Space\nwait 300\nshot alive.png\n"),
              0);
    const auto trace = Trace();
    SCOPED_TRACE(Dump(trace));
    const long died = FrameOf(trace, "event=PLAYER_DIED");
    ASSERT_GT(died, 0);
    EXPECT_EQ(Count(trace, "event=PLAYER_DIED"), 1);
    // Nothing happens until Space: the next line is the level reloaded for the respawn, late.
    const long respawn = FrameOf(trace, "level=1", died);
    EXPECT_GT(respawn, died + 250);
    EXPECT_EQ(Count(trace, "level=1"), 2);
    EXPECT_NE(Bytes("dead.png"), Bytes("alive.png"));
}

TEST_F(PlayRun, PauseStopsTheWorld) {
    // A wall across the corridor: flying on, the ship hits it after about four seconds.
    WriteLevel(1, 200, [](CLevel& level) {
        for (int y = 0; y < CLevel::kRows; ++y)
            level.SetTile(12, y, 2);
    });
    ASSERT_EQ(
        RunScript("tap P\nwait 50\ntap P\nwait 5\nshot a.png\nwait 1000\nshot b.png\ntap P\nwait 600\n"), 0);
    const auto trace = Trace();
    SCOPED_TRACE(Dump(trace));
    EXPECT_EQ(Bytes("a.png"), Bytes("b.png"));
    EXPECT_FALSE(Bytes("a.png").empty());
    // Only after the pause ends does the wall arrive.
    const long died = FrameOf(trace, "event=PLAYER_DIED");
    EXPECT_GT(died, 1050);
}

TEST_F(PlayRun, EscapeReturnsToTheMenuAndPStartsAFreshGame) {
    WriteLevel(1, 100, [](CLevel&) {});
    ASSERT_EQ(RunScript("wait 5\ntap P\nwait 50\ntap N\nwait 10\ntap Escape\nwait 20\ntap P\nwait 20\n"), 0);
    const auto trace = Trace();
    SCOPED_TRACE(Dump(trace));
    const long game = FrameOf(trace, "state=GSGame");
    ASSERT_GT(game, 0);
    const long skipped = FrameOf(trace, "level=2", game);
    EXPECT_GT(skipped, game);
    const long menu = FrameOf(trace, "state=GSMenu", game);
    EXPECT_GT(menu, skipped);
    const long again = FrameOf(trace, "state=GSGame", menu);
    ASSERT_GT(again, menu);
    EXPECT_EQ(FrameOf(trace, "level=1", menu), again);
}

TEST_F(PlayRun, FourLevelsThenTheEndScreen) {
    // Each level: a boss that flies past high above the ship and leaves; the level ends five
    // seconds after it is gone.
    for (int n = 1; n <= 4; ++n)
        WriteLevel(n, 100, [](CLevel& level) { AddUnit(level, CUnit::TYPE_ENEMY, 5, 160, 10, CUnit::Boss); });
    ASSERT_EQ(RunScript("tap P\nwait 4000\n"), 0);
    const auto trace = Trace();
    SCOPED_TRACE(Dump(trace));
    long last = FrameOf(trace, "level=1");
    ASSERT_GT(last, 0);
    for (int n = 1; n <= 4; ++n) {
        const long done = FrameOf(trace, "event=LEVEL_DONE level=" + std::to_string(n), last);
        ASSERT_GT(done, last) << n;
        if (n < 4) {
            last = FrameOf(trace, "level=" + std::to_string(n + 1), done - 1);
            EXPECT_EQ(last, done) << n;
        } else {
            last = done;
        }
    }
    EXPECT_GT(FrameOf(trace, "state=GSDone", last), last);
    EXPECT_EQ(CountPrefix(trace, "event=LEVEL_DONE"), 4);
    EXPECT_EQ(Count(trace, "state=GSDone"), 1);
}

TEST_F(PlayRun, KeysTypedIntoTheConsoleAreNoGameKeys) {
    WriteLevel(1, 100, [](CLevel&) {});
    ASSERT_EQ(
        RunScript(
            "tap P\nwait 20\ntap F11\nwait 5\ntap N\nwait 5\ntap P\nwait 5\ntap Escape\nwait 5\ntap F11\n"
            "wait 20\ntap N\nwait 20\n"),
        0);
    const auto trace = Trace();
    SCOPED_TRACE(Dump(trace));
    const long game = FrameOf(trace, "state=GSGame");
    ASSERT_GT(game, 0);
    EXPECT_EQ(Count(trace, "state=GSMenu"), 1); // the start only
    // Only the N pressed after the console closed skips the level.
    EXPECT_GT(FrameOf(trace, "level=2"), game + 55);
}

// Headless runs draw only the frames a shot or the screenshot key looks at. The same script with
// every frame drawn must give the same trace, the same shots and the same screenshot file, and the
// trace must be the one the game wrote before frames were skipped (golden/level1-play.trace).
TEST_F(PlayRun, SkippedFramesChangeNeitherTraceNorPictures) {
    const fs::path shipped = fs::path(VANTOR_PROGRAM_DIR) / "data";
    for (int n = 1; n <= 4; ++n) {
        const std::string name = "level" + std::to_string(n) + ".dat";
        if (!fs::exists(shipped / name)) GTEST_SKIP() << "no data/" << name;
        fs::copy_file(shipped / name, program / "data" / name);
    }
    const fs::path golden = fs::path(VANTOR_SOURCE_DIR) / "tests" / "integration-play" / "golden";
    fs::copy_file(golden / "level1-play.txt", work / "s.txt");
    const std::vector<std::string> shots = {"menu",  "console", "play1", "paused",
                                            "late", "later",   "menu2"};
    std::map<std::string, std::string> first;
    for (const char* extra : {"", " --draw-all"}) {
        SCOPED_TRACE(extra);
        fs::remove(work / "t.txt");
        fs::remove(program / "shot.igf");
        ASSERT_EQ(Run(std::string("--headless --script s.txt --trace t.txt") + extra), 0) << Errors();
        std::map<std::string, std::string> files;
        files["trace"] = Bytes("t.txt");
        files["shot.igf"] = ReadFile(program / "shot.igf");
        for (const std::string& s : shots)
            files[s] = Bytes(s + ".png");
        for (const auto& [name, bytes] : files)
            EXPECT_FALSE(bytes.empty()) << name;
        if (first.empty()) {
            first = files;
            EXPECT_EQ(files["trace"], ReadFile(golden / "level1-play.trace"));
        } else {
            for (const auto& [name, bytes] : files)
                EXPECT_TRUE(bytes == first[name]) << name << " differs with every frame drawn";
        }
    }
}
