// A game pad alone: it plays, enters the initials and ends the attract mode. The program runs on
// its SDL backend with SDL's screenless drivers, a virtual clock and SDL's virtual pad.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace ProgramRun;

namespace {

class PadScoresRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_padscores_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds", "data"});
    }
    int RunOnSdl(const std::string& script) const {
        WriteFile(work / "s.txt", script);
        return ExitStatus("cd " + Quote(work.string()) + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                          Quote(Binary().string()) + " --dt 0.01 --script s.txt --trace t.txt > out.txt 2> err.txt");
    }
};

} // namespace

TEST_F(PadScoresRun, ThePadEntersInitialsAndEndsTheAttractMode) {
    // South starts, fires for four seconds; Back leaves play; the d-pad and South give "BAA";
    // then 30 s idle and South ends the demo (and starts no game on the title).
    ASSERT_EQ(RunOnSdl("pad plug\nwait 5\npad tap South\nwait 10\npad down South\nwait 400\npad up South\nwait 2\n"
                       "pad tap Back\nwait 5\npad tap D-Pad Up\nwait 2\npad tap South\nwait 2\npad tap South\nwait 2\n"
                       "pad tap South\nwait 5\npad tap South\nwait 5\nwait 3100\npad tap South\nwait 20\nquit\n"),
              0)
        << Errors();
    EXPECT_EQ(ReadSettings(work / "scores.ini")["Score1.Initials"], "BAA");
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSGame", "GSMenu", "GSInitials", "GSScores",
                                                       "GSMenu", "GSMenu", "GSGame", "GSMenu"}));
}
