// Demos through the real program: a headless recording plays back with the same trace (fast and
// at real speed), a demo of other level files is refused, a demo whose stored trace differs is
// reported with the first differing line (exit 3), a damaged demo is refused; and the shipped
// demos play to their level's end.

#include "game/DemoFile.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

class DemoRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_demorun_");
        BuildProgram(root, root / "work", {"images", "sounds"});
        fs::create_directories(program / "data");
        // Copies, so a test can change one.
        for (int n = 1; n <= 4; ++n) {
            const std::string name = "level" + std::to_string(n) + ".dat";
            fs::copy_file(fs::path(VANTOR_PROGRAM_DIR) / "data" / name, program / "data" / name);
        }
    }

    // Records a headless run of `script` into d.demo (trace rec.txt).
    void Record(const std::string& script, const std::string& extra = "") {
        WriteFile(work / "s.txt", script);
        ASSERT_EQ(Run("--headless --script s.txt --trace rec.txt --record d.demo " + extra), 0) << Errors();
    }
    int Play(const std::string& extra = "--fast") {
        return Run("--headless --play d.demo --trace play.txt " + extra);
    }
};

// Level 1 with keys held, a pause, the console typed into, the mouse moved and clicked.
const char* const kPlayScript = "wait 20\ntap P\nwait 30\ndown RControl\ndown Right\nwait 150\nup Right\n"
                                "down Up\nwait 80\nup Up\nmouse 50 40\nclick left\ntap P\nwait 20\ntap P\n"
                                "down Down\nwait 120\nup Down\nup RControl\ntap F11\ntext help\ntap Enter\n"
                                "tap F11\nwait 10\ntap Escape\nwait 20\n";

TEST_F(DemoRun, AHeadlessRecordingPlaysBackWithTheSameTrace) {
    Record(kPlayScript);
    const std::string recorded = ReadFile(work / "rec.txt");
    EXPECT_NE(recorded.find("event=SCORE"), std::string::npos) << recorded;
    // A script beside the demo may look at it.
    WriteFile(work / "look.txt", "wait 300\nshot look.png\n");
    EXPECT_EQ(Play("--fast --script look.txt"), 0) << Errors();
    EXPECT_EQ(ReadFile(work / "play.txt"), recorded);
    EXPECT_EQ(PngSize(work / "look.png"), std::make_pair(160, 100));
    // Windowless real speed: the same passes, paced by the clock.
    fs::remove(work / "play.txt");
    fs::remove(work / "rec.txt");
    Record("wait 20\ntap P\nwait 30\n", "--level 2");
    EXPECT_EQ(Play(""), 0) << Errors();
    EXPECT_EQ(ReadFile(work / "play.txt"), ReadFile(work / "rec.txt"));
    EXPECT_NE(ReadFile(work / "play.txt").find("level=2"), std::string::npos);
}

TEST_F(DemoRun, ADemoOfOtherLevelFilesIsRefused) {
    Record("wait 20\ntap P\nwait 30\n", "--level 2");
    // Level 1 was never played: a change there does not matter.
    WriteFile(program / "data" / "level1.dat", ReadFile(program / "data" / "level1.dat") + "x");
    EXPECT_EQ(Play(), 0) << Errors();
    fs::remove(work / "play.txt");
    std::string level = ReadFile(program / "data" / "level2.dat");
    level[level.size() / 2] ^= 1;
    WriteFile(program / "data" / "level2.dat", level);
    EXPECT_EQ(Play(), 2);
    EXPECT_NE(Errors().find("recorded with other level files: data/level2.dat"), std::string::npos)
        << Errors();
    EXPECT_FALSE(fs::exists(work / "play.txt") && !ReadFile(work / "play.txt").empty());
}

TEST_F(DemoRun, ADifferentTraceIsReportedWithItsFirstDifferingLine) {
    Record(kPlayScript);
    Vantor::Demo demo;
    std::string error;
    ASSERT_TRUE(Vantor::ReadDemo((work / "d.demo").string(), demo, error)) << error;
    const size_t third = demo.trace.find('\n', demo.trace.find('\n') + 1) + 1;
    demo.trace.insert(third, "frame=1 event=SPEED_UP\n");
    ASSERT_TRUE(Vantor::WriteDemo((work / "d.demo").string(), demo, error)) << error;
    EXPECT_EQ(Play(), 3);
    EXPECT_NE(Errors().find("line 3:\n  recorded: frame=1 event=SPEED_UP"), std::string::npos) << Errors();
}

TEST_F(DemoRun, ADamagedDemoIsRefused) {
    Record("wait 20\ntap P\nwait 30\n");
    std::string bytes = ReadFile(work / "d.demo");
    bytes[bytes.size() / 2] ^= 0x10;
    WriteFile(work / "d.demo", bytes);
    EXPECT_EQ(Play(), 2);
    EXPECT_NE(Errors().find("d.demo: the demo is damaged"), std::string::npos) << Errors();
    WriteFile(work / "d.demo", "VNTRDEMO");
    EXPECT_EQ(Play(), 2);
    EXPECT_EQ(Run("--headless --record no/such/folder/d.demo"), 2);
    EXPECT_NE(Errors().find("no/such/folder/d.demo: cannot create the demo"), std::string::npos) << Errors();
    EXPECT_EQ(Run("--headless --play missing.demo"), 2);
    EXPECT_NE(Errors().find("cannot open the demo"), std::string::npos) << Errors();
    EXPECT_EQ(Run("--headless --play d.demo --seed 4"), 2);
    EXPECT_NE(Errors().find("--play cannot be combined with --seed"), std::string::npos) << Errors();
    WriteFile(work / "look.txt", "wait 10\ntap P\n");
    EXPECT_EQ(Run("--headless --play d.demo --script look.txt"), 2);
    EXPECT_NE(Errors().find("look.txt:2: beside --play a script may only wait and take shots"),
              std::string::npos)
        << Errors();
}

TEST_F(DemoRun, ARecordingEndsAtTheLongestDemoAndStillPlays) {
    // The limit lowered for the test: the run is closed before it and says so.
    ::setenv("VANTOR_DEMO_MAX_PASSES", "600", 1);
    WriteFile(work / "s.txt", "wait 20\ntap P\nwait 2000\n");
    const int recorded = Run("--headless --script s.txt --trace rec.txt --record d.demo");
    const int played = Play();
    ::unsetenv("VANTOR_DEMO_MAX_PASSES");
    EXPECT_EQ(recorded, 0);
    Vantor::Demo demo;
    std::string error;
    ASSERT_TRUE(Vantor::ReadDemo((work / "d.demo").string(), demo, error)) << error;
    EXPECT_LE(demo.journal.passes.size(), 600u);
    EXPECT_GT(demo.journal.passes.size(), 50u);
    EXPECT_EQ(played, 0) << Errors();
    EXPECT_EQ(ReadFile(work / "play.txt"), ReadFile(work / "rec.txt"));
    EXPECT_EQ(Play(), 0) << Errors(); // and without the lowered limit too
    Run("--headless --script s.txt --record d.demo");
    EXPECT_EQ(Errors().find("longest demo"), std::string::npos);
}

TEST_F(DemoRun, AnInactiveWaitForAFarPumpEndsAtOnce) {
    Record("wait 20\ntap P\nwait 30\n");
    Vantor::Demo demo;
    std::string error;
    ASSERT_TRUE(Vantor::ReadDemo((work / "d.demo").string(), demo, error)) << error;
    using platform::journal::Event;
    Event off, on;
    off.kind = Event::Deactivate;
    off.call = 1;
    on.kind = Event::Activate;
    on.call = 999999;
    demo.journal.passes[40].events.push_back(off);
    demo.journal.passes[41].events.push_back(on);
    ASSERT_TRUE(Vantor::WriteDemo((work / "d.demo").string(), demo, error)) << error;
    // The window waits inactive in pass 41 for the pump that activates it, which comes at once.
    const int status = Play();
    EXPECT_TRUE(status == 0 || status == 3) << status << Errors();
}

TEST_F(DemoRun, AQuitMessageWithAnyParameterIsNoFailedStart) {
    Record("wait 20\ntap P\nwait 30\n");
    Vantor::Demo demo;
    std::string error;
    ASSERT_TRUE(Vantor::ReadDemo((work / "d.demo").string(), demo, error)) << error;
    platform::journal::Event quit;
    quit.kind = platform::journal::Event::Queue;
    quit.target = UINT32_MAX;
    quit.call = 1;
    quit.message = 0x12; // the quit message
    quit.wParam = 1;
    demo.journal.passes[30].events.push_back(quit);
    ASSERT_TRUE(Vantor::WriteDemo((work / "d.demo").string(), demo, error)) << error;
    const int status = Play();
    EXPECT_TRUE(status == 0 || status == 3) << status << Errors();
}

// Saves cut short leave hidden new files beside the level: old ones of that pattern go at the
// start, a fresh one (another instance saving) and other names stay.
TEST_F(DemoRun, StaleFilesOfSavesCutShortAreRemovedAtTheStart) {
    const fs::path data = program / "data";
    for (const char* name : {".level1.dat.abcdefABCD12.tmp", ".level2.dat.x1y2z3x1y2z3.tmp", ".level1.dat.short.tmp",
                             ".level3.dat.fresh0fresh0.tmp", "other.abcdefABCD12.tmp"})
        WriteFile(data / name, "cut");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const char* name : {".level1.dat.abcdefABCD12.tmp", ".level2.dat.x1y2z3x1y2z3.tmp", ".level1.dat.short.tmp",
                             "other.abcdefABCD12.tmp"})
        fs::last_write_time(data / name, old);
    WriteFile(work / "s.txt", "wait 2\n");
    ASSERT_EQ(Run("--headless --script s.txt"), 0) << Errors();
    EXPECT_FALSE(fs::exists(data / ".level1.dat.abcdefABCD12.tmp"));
    EXPECT_FALSE(fs::exists(data / ".level2.dat.x1y2z3x1y2z3.tmp"));
    EXPECT_TRUE(fs::exists(data / ".level1.dat.short.tmp"));
    EXPECT_TRUE(fs::exists(data / ".level3.dat.fresh0fresh0.tmp"));
    EXPECT_TRUE(fs::exists(data / "other.abcdefABCD12.tmp"));
}

TEST_F(DemoRun, ALevelSavedWhileRecordingIsToldThen) {
    Record("wait 20\ntap E\nwait 20\ntap F2\nwait 20\n");
    EXPECT_NE(Errors().find("vantor: warning: level 1 was saved while recording a demo"), std::string::npos)
        << Errors();
}

TEST_F(DemoRun, AnInstalledGameChecksAndRecordsThePlayersOwnLevel) {
    // A per-user level 1 beside the shipped one, in a program folder that cannot be written.
    const fs::path data = root / "share";
    fs::create_directories(data / "vantor" / "data");
    std::string own = ReadFile(program / "data" / "level1.dat");
    own[own.size() / 2] ^= 1;
    WriteFile(data / "vantor" / "data" / "level1.dat", own);
    fs::permissions(program, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string env = "XDG_DATA_HOME=" + Quote(data.string()) + " XDG_CONFIG_HOME=" +
                            Quote((root / "config").string()) + " ";
    auto run = [&](const std::string& args) {
        return ExitStatus("cd " + Quote(work.string()) + " && " + env + Quote(Binary().string()) + " " + args +
                          " > out.txt 2> err.txt");
    };
    WriteFile(work / "s.txt", "wait 20\ntap P\nwait 30\n");
    EXPECT_EQ(run("--headless --script s.txt --trace rec.txt --record d.demo"), 0) << Errors();
    Vantor::Demo demo;
    std::string error;
    ASSERT_TRUE(Vantor::ReadDemo((work / "d.demo").string(), demo, error)) << error;
    ASSERT_FALSE(demo.levels.empty());
    EXPECT_EQ(demo.levels[0].crc, Vantor::Crc32(reinterpret_cast<const uint8_t*>(own.data()), own.size()));
    EXPECT_EQ(run("--headless --play d.demo --fast"), 0) << Errors();
    // The player's level changes again: the demo names it instead of playing a different game.
    own[own.size() / 3] ^= 1;
    WriteFile(data / "vantor" / "data" / "level1.dat", own);
    EXPECT_EQ(run("--headless --play d.demo --fast"), 2);
    EXPECT_NE(Errors().find("recorded with other level files: data/level1.dat"), std::string::npos) << Errors();
    fs::permissions(program, fs::perms::owner_write, fs::perm_options::add);
}

// The demos made by tools/levelbot finish their level without cheats. The program runs from a
// program folder of its own with the shipped levels, whichever build folder the binary is in.
class ShippedDemo : public ProgramFixture, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_shipped_demo_");
        BuildProgram(root, root / "work", {"images", "sounds", "data"});
    }
};

TEST_P(ShippedDemo, PlaysToItsLevelsEnd) {
    const int n = GetParam();
    const fs::path demo = program / "data" / "demos" / ("level" + std::to_string(n) + ".demo");
    ASSERT_TRUE(fs::exists(demo)) << demo;
    EXPECT_EQ(Run("--headless --play " + Quote(demo.string()) + " --fast --trace t.txt"), 0) << Errors();
    const std::vector<TraceLine> lines = ReadTrace((work / "t.txt").string());
    std::string lastEvent;
    int deaths = 0;
    for (const TraceLine& l : lines) {
        if (l.what.rfind("event=", 0) == 0 && l.what.rfind("event=SCORE", 0) != 0) lastEvent = l.what;
        if (l.what == "event=PLAYER_DIED") ++deaths;
    }
    EXPECT_EQ(lastEvent, "event=LEVEL_DONE level=" + std::to_string(n));
    RecordProperty("deaths", deaths);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedDemo, ::testing::Values(1, 2, 3, 4));

} // namespace
