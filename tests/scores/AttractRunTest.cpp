// The attract mode in the real program: 30 seconds without input on the title play the shipped
// demos in turn with the high-score table between them; a key returns to the title without
// acting there; nothing the player keeps changes; a demo whose level was edited is left out.
#include "game/DemoFile.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

constexpr int kIdlePasses = 3000; // 30 s at the headless step of 0.01 s

class AttractRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_attract_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds", "tunara.so"});
        // Level files of the test's own (the demos are the shipped ones).
        const fs::path shipped = fs::path(VANTOR_PROGRAM_DIR) / "data";
        fs::create_directories(program / "data");
        for (int n = 1; n <= 4; ++n) {
            const std::string name = "level" + std::to_string(n) + ".dat";
            if (!fs::exists(shipped / name) || !fs::exists(shipped / "demos" / ("level" + std::to_string(n) + ".demo")))
                GTEST_SKIP() << "no shipped level or demo " << n;
            fs::copy_file(shipped / name, program / "data" / name);
        }
        fs::create_directories(program / "data" / "demos");
        for (int n = 1; n <= 4; ++n) {
            const std::string name = "level" + std::to_string(n) + ".demo";
            fs::create_symlink(shipped / "demos" / name, program / "data" / "demos" / name);
        }
    }

    std::string Level(int n) const { return ReadFile(program / "data" / ("level" + std::to_string(n) + ".dat")); }

    // The recorded trace of a shipped demo.
    static std::vector<TraceLine> DemoTrace(int n) {
        Vantor::Demo demo;
        std::string error;
        const fs::path path = fs::path(VANTOR_PROGRAM_DIR) / "data" / "demos" / ("level" + std::to_string(n) + ".demo");
        EXPECT_TRUE(Vantor::ReadDemo(path.string(), demo, error)) << error;
        const fs::path file = fs::temp_directory_path() / ("vantor_attract_trace_" + std::to_string(::getpid()));
        WriteFile(file, demo.trace);
        auto lines = ReadTrace(file);
        fs::remove(file);
        return lines;
    }
};

long FrameOf(const std::vector<TraceLine>& trace, const std::string& what, long from = 0) {
    for (const TraceLine& t : trace)
        if (t.frame >= from && t.what == what) return t.frame;
    return -1;
}

} // namespace

TEST_F(AttractRun, IdleTitlePlaysTheFirstDemoExactlyAndAKeyBringsTheTitleBackUntouched) {
    // The player's own settings, with a fire key of their own, as a run without the attract mode
    // leaves them.
    ASSERT_EQ(RunScript("wait 2\n"), 0) << Errors();
    std::string settings = ReadFile(work / "settings.ini");
    const size_t fire = settings.find("Control.Fire=");
    ASSERT_NE(fire, std::string::npos);
    settings.replace(fire, settings.find('\r', fire) - fire, "Control.Fire=30");
    WriteFile(work / "settings.ini", settings);
    ASSERT_EQ(RunScript("wait 2\n"), 0) << Errors();
    const std::string before = ReadFile(work / "settings.ini");
    ASSERT_NE(before.find("Control.Fire=30"), std::string::npos);
    const std::string level1 = Level(1);
    fs::remove(work / "t.txt");

    // Just under 30 s, a key, just under 30 s again: nothing starts. Then the demo, then P,
    // which returns to the title and does not start a game there.
    const std::string script = "wait " + std::to_string(kIdlePasses - 10) + "\ntap Down\nwait " +
                               std::to_string(kIdlePasses - 10) + "\nwait 1200\nshot demo.png\ntap P\nwait 30\n"
                               "shot title.png\n";
    ASSERT_EQ(RunScript(script), 0) << Errors();
    const auto trace = Trace();
    SCOPED_TRACE(ReadFile(work / "t.txt").substr(0, 2000));
    const long start = FrameOf(trace, "state=GSMenu", 1);
    ASSERT_GT(start, 2 * kIdlePasses - 20) << "the attract mode started early";
    ASSERT_LT(start, 2 * kIdlePasses + 20);
    const long game = FrameOf(trace, "state=GSGame", start);
    ASSERT_GT(game, start);
    EXPECT_EQ(FrameOf(trace, "level=1", start), game);

    // The demo plays as it was recorded: its events at its own passes, counted from its start.
    const auto recorded = DemoTrace(1);
    int compared = 0;
    for (const TraceLine& r : recorded) {
        const long at = start - 1 + r.frame;
        if (r.frame == 0 || at >= trace.back().frame - 30) continue;
        EXPECT_EQ(FrameOf(trace, r.what, at), at) << r.what;
        ++compared;
    }
    EXPECT_GT(compared, 5);

    // P went to the title, and only there.
    ASSERT_EQ(trace.back().what, "state=GSMenu");
    EXPECT_EQ(FrameOf(trace, "state=GSGame", trace.back().frame), -1);
    EXPECT_EQ(ReadFile(work / "settings.ini"), before);
    EXPECT_EQ(Level(1), level1);
    EXPECT_FALSE(fs::exists(work / "scores.ini"));
    EXPECT_NE(ReadFile(work / "demo.png"), ReadFile(work / "title.png"));

    // The player's fire key works again after the demo (A, key code 30).
    fs::remove(work / "t.txt");
    ASSERT_EQ(RunScript("wait " + std::to_string(kIdlePasses + 100) + "\ntap Escape\nwait 20\ntap P\nwait 20\n"
                        "down A\nwait 450\nup A\nwait 5\n"),
              0)
        << Errors();
    const auto after = Trace();
    long played = -1;
    for (const TraceLine& t : after)
        if (t.what == "state=GSGame") played = t.frame;
    ASSERT_GT(played, 0) << "P starts a game after the title came back";
    bool scored = false;
    for (const TraceLine& t : after)
        if (t.frame > played && t.what.rfind("event=SCORE", 0) == 0) scored = true;
    EXPECT_TRUE(scored) << "fire on A shot nothing";
}

TEST_F(AttractRun, TheTableFollowsADemoAndTheNextDemoFollowsTheTable) {
    const auto recorded = DemoTrace(1);
    long end = 0;
    for (const TraceLine& t : recorded)
        end = std::max(end, t.frame);
    ASSERT_EQ(RunScript("wait " + std::to_string(kIdlePasses + end + 1000) + "\nshot table.png\nwait 1000\n"
                        "tap Space\nwait 5\n"),
              0)
        << Errors();
    const auto trace = Trace();
    const long table = FrameOf(trace, "state=GSScores");
    ASSERT_GT(table, kIdlePasses + end);
    const long second = FrameOf(trace, "state=GSGame", table);
    ASSERT_GT(second, table);
    EXPECT_EQ(FrameOf(trace, "level=2", table), second);
    EXPECT_EQ(trace.back().what, "state=GSMenu");
}

TEST_F(AttractRun, ADemoWhoseLevelWasEditedIsLeftOutQuietly) {
    // Level 1 changed by one byte at its end.
    std::string level = Level(1);
    level.back() = static_cast<char>(level.back() ^ 1);
    WriteFile(program / "data" / "level1.dat", level);
    ASSERT_EQ(RunScript("wait " + std::to_string(kIdlePasses + 200) + "\nshot demo.png\ntap Space\nwait 5\n"), 0)
        << Errors();
    const auto trace = Trace();
    const long game = FrameOf(trace, "state=GSGame", 1);
    ASSERT_GT(game, kIdlePasses);
    EXPECT_EQ(FrameOf(trace, "level=2", 1), game) << "the level 2 demo plays first";
    EXPECT_EQ(FrameOf(trace, "level=1", 1), -1);
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Level(1), level);
}

TEST_F(AttractRun, ADemoThatEntersInitialsPlaysThemInTheAttractModeAndWritesNothing) {
    // A run of the player's: points, Escape, initials, the table, the title; recorded as the
    // first demo.
    WriteFile(work / "s.txt",
              "tap P\nwait 10\ndown RControl\nwait 400\nup RControl\nwait 2\ntap Escape\nwait 5\ntap Up\n"
              "tap Enter\ntap Enter\ntap Enter\nwait 5\ntap Space\nwait 5\n");
    ASSERT_EQ(Run("--headless --script s.txt --trace r.txt --record d.demo"), 0) << Errors();
    const auto recorded = ReadTrace(work / "r.txt");
    ASSERT_EQ(ProgramRun::TraceStates(work / "r.txt"),
              (std::vector<std::string>{"GSMenu", "GSGame", "GSMenu", "GSInitials", "GSScores", "GSMenu"}));
    fs::remove(program / "data" / "demos" / "level1.demo");
    fs::copy_file(work / "d.demo", program / "data" / "demos" / "level1.demo");
    fs::remove(work / "settings.ini");

    ASSERT_EQ(RunScript("wait " + std::to_string(kIdlePasses + recorded.back().frame + 100) + "\ntap Space\nwait 5\n"), 0)
        << Errors();
    const auto trace = Trace();
    const long start = FrameOf(trace, "state=GSMenu", 1);
    ASSERT_GT(start, 0);
    for (const TraceLine& r : recorded) {
        if (r.frame == 0) continue;
        EXPECT_EQ(FrameOf(trace, r.what, start - 1 + r.frame), start - 1 + r.frame) << r.what;
    }
    // After the demo: the attract table, then Space, the title.
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSMenu", "GSGame", "GSMenu", "GSInitials",
                                                       "GSScores", "GSMenu", "GSScores", "GSMenu"}));
    EXPECT_FALSE(fs::exists(work / "scores.ini"));
}

TEST_F(AttractRun, ARunThatEndsDuringADemoWritesThePlayersSettings) {
    ASSERT_EQ(RunScript("wait 2\n"), 0) << Errors();
    std::string settings = ReadFile(work / "settings.ini");
    const size_t fire = settings.find("Control.Fire=");
    ASSERT_NE(fire, std::string::npos);
    settings.replace(fire, settings.find('\r', fire) - fire, "Control.Fire=30");
    WriteFile(work / "settings.ini", settings);
    ASSERT_EQ(RunScript("wait " + std::to_string(kIdlePasses + 300) + "\n"), 0) << Errors();
    EXPECT_EQ(TraceStates().back(), "GSGame") << "the run ended in the demo";
    EXPECT_EQ(ReadFile(work / "settings.ini"), settings);
}
