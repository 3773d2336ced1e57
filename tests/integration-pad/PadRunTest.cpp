// A game pad that comes and goes during play. The program runs on its SDL backend with SDL's
// screenless video and audio drivers and a virtual clock; the script plugs in SDL's virtual
// joystick, presses its buttons, moves its stick and pulls it out again, and the trace shows
// what the ship did.

#include "game/Level.h"
#include "game/Unit.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

class PadRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_padrun_");
        BuildProgram(root, root, {"images", "sounds"});
        fs::create_directories(program / "data");
        // A floor to fly into and a row of enemies coming straight at the ship.
        CLevel level;
        level.Create(200, CLevel::kRows);
        for (int x = 0; x < level.width; ++x)
            level.SetTile(x, CLevel::kRows - 1, 2);
        for (int i = 0; i < 6; ++i) {
            CUnit* u = CreateUnit(CUnit::TYPE_ENEMY);
            ASSERT_NE(u, nullptr);
            u->type = CUnit::TYPE_ENEMY;
            u->startX = 10 + 8 * i;
            u->x = 160;
            u->y = 45;
            level.pendingUnits.push_back(u);
        }
        ASSERT_TRUE(level.SaveLevelFile((program / "data" / "level1.dat").string()));
    }

    // Runs the script on the SDL backend without a screen; the exit status.
    int RunOnSdl(const std::string& script, const std::string& extra = "") const {
        WriteFile(work / "s.txt", script);
        return ExitStatus("cd " + Quote(work.string()) + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                          Quote(Binary().string()) + " --dt 0.01 --script s.txt --trace t.txt " + extra +
                          " > out.txt 2> err.txt");
    }
};

std::vector<long> FramesOf(const std::vector<TraceLine>& lines, const std::string& prefix) {
    std::vector<long> frames;
    for (const TraceLine& l : lines)
        if (l.what.rfind(prefix, 0) == 0) frames.push_back(l.frame);
    return frames;
}

std::string Dump(const std::vector<TraceLine>& lines) {
    std::ostringstream out;
    for (const TraceLine& l : lines)
        out << l.frame << ' ' << l.what << '\n';
    return out.str();
}

} // namespace

TEST_F(PadRun, PluggedInDuringPlayItFiresMovesAndGoesAway) {
    // Passes: the game starts at about 20; the pad comes in at 40 and fires until it is pulled out
    // at about 640, still held; it comes back at about 950, and its d-pad and then (after a
    // respawn with the south button) its stick fly the ship into the floor.
    const std::string script = "wait 20\ntap P\nwait 20\n"
                               "pad plug\nwait 2\npad down South\nwait 600\n"
                               "pad unplug\nwait 300\n"
                               "pad plug\nwait 2\npad down D-Pad Down\nwait 300\npad up D-Pad Down\nwait 50\n"
                               "pad tap South\nwait 50\npad axis Left Y 32767\nwait 300\n"
                               "quit\n";
    ASSERT_EQ(RunOnSdl(script), 0) << Errors();
    const auto trace = Trace();
    SCOPED_TRACE(Dump(trace));
    ASSERT_FALSE(FramesOf(trace, "state=GSGame").empty());

    // The south button fired: enemies were shot while the pad was in, none long after it went.
    const std::vector<long> scores = FramesOf(trace, "event=SCORE");
    ASSERT_GE(scores.size(), 3u);
    EXPECT_GT(scores.front(), 40);
    EXPECT_LT(scores.back(), 640 + 100);

    // The d-pad and then the stick moved the ship down into the floor, twice; the south button
    // respawned it in between.
    const std::vector<long> deaths = FramesOf(trace, "event=PLAYER_DIED");
    ASSERT_EQ(deaths.size(), 2u);
    EXPECT_GT(deaths[0], 950);
    EXPECT_GT(deaths[1], deaths[0] + 100);
    EXPECT_EQ(FramesOf(trace, "level=1").size(), 2u);

    // The pad bindings went into the settings as key codes: south fires (223), the d-pad moves.
    auto settings = ReadSettings(work / "settings.ini");
    EXPECT_EQ(settings["Pad.Fire"], "223");
    EXPECT_EQ(settings["Pad.Down"], "235");
}

TEST_F(PadRun, SouthStartsStartPausesBackLeaves) {
    ASSERT_EQ(RunOnSdl("wait 20\npad plug\nwait 2\npad tap South\nwait 50\n"
                       "pad tap Start\nwait 5\nshot p1.png\nwait 50\nshot p2.png\n"
                       "pad tap Start\nwait 50\nshot p3.png\npad tap Back\nwait 10\nquit\n"),
              0)
        << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSGame", "GSMenu"}));
    // Paused, the world stands still; Start again lets it go on.
    EXPECT_EQ(ReadFile(work / "p1.png"), ReadFile(work / "p2.png"));
    EXPECT_NE(ReadFile(work / "p2.png"), ReadFile(work / "p3.png"));
}

TEST_F(PadRun, TheHeadlessBackendRefusesThePad) {
    WriteFile(work / "s.txt", "wait 2\npad plug\nwait 2\n");
    EXPECT_EQ(Run("--headless --script s.txt --trace t.txt"), 2);
    EXPECT_NE(Errors().find("reads no pads"), std::string::npos) << Errors();
}

TEST_F(PadRun, TheControlsScreenRedefinesAPadButton) {
    // CONTROLS, down to Fire, Enter; the right trigger (no key code) is passed over, West is taken.
    ASSERT_EQ(RunOnSdl("wait 5\npad plug\nwait 2\ntap Down\ntap Enter\nwait 2\n"
                       "tap Down\ntap Down\ntap Down\ntap Down\nwait 2\nshot before.png\ntap Enter\nwait 2\n"
                       "pad axis Right Trigger 32767\nwait 3\npad axis Right Trigger 0\nwait 3\n"
                       "pad tap West\nwait 3\nshot after.png\ntap Escape\nwait 3\nquit\n"),
              0)
        << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSOptions", "GSMenu"}));
    auto settings = ReadSettings(work / "settings.ini");
    EXPECT_EQ(settings["Pad.Fire"], "225");
    EXPECT_EQ(settings["Pad.Left"], "236");
    // The key binding of Fire stays as it was.
    const std::string fireKey = settings["Control.Fire"];
    fs::remove(work / "settings.ini");
    ASSERT_EQ(RunOnSdl("wait 2\nquit\n"), 0) << Errors();
    EXPECT_EQ(ReadSettings(work / "settings.ini")["Control.Fire"], fireKey);
    EXPECT_NE(ReadFile(work / "before.png"), ReadFile(work / "after.png"));
}
