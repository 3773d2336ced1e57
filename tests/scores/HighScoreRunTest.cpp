// High scores in the real program: a run that ends with points asks for initials and writes
// scores.ini; the next start shows them; a damaged scores.ini is reported and replaced.
#include "game/Level.h"
#include "game/Unit.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

// Play with fire held for four seconds (the shipped level 1 gives points), then Escape.
const char* const kPlayAndEscape = "tap P\nwait 10\ndown RControl\nwait 400\nup RControl\nwait 2\ntap Escape\nwait 5\n";

class HighScoreRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_scores_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds", "data", "tunara.so"});
    }
    std::map<std::string, std::string> Scores() const { return ReadSettings(work / "scores.ini"); }
};

} // namespace

TEST_F(HighScoreRun, EscapeWithPointsAsksForInitialsWritesTheTableAndTheNextStartShowsIt) {
    // Up twice (C), next letter, Down (Z), next letter, X typed: "CZX".
    ASSERT_EQ(RunScript(std::string(kPlayAndEscape) +
                        "shot initials.png\ntap Up\ntap Up\ntap Enter\ntap Down\nwait 2\ntap Enter\ntap X\nwait 5\n"
                        "shot table.png\ntap Space\nwait 5\n"),
              0)
        << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSGame", "GSMenu", "GSInitials", "GSScores", "GSMenu"}));
    auto scores = Scores();
    EXPECT_EQ(scores["Score1.Initials"], "CZX");
    EXPECT_EQ(scores["Score1.Level"], "1");
    EXPECT_GT(std::stoul(scores["Score1.Points"]), 0u);
    EXPECT_EQ(scores["Score1.Date"].size(), 10u);
    EXPECT_FALSE(fs::exists(work / "scores.ini.bad"));
    EXPECT_EQ(PngSize(work / "initials.png"), std::make_pair(160, 100));

    // The next start: H shows the table read from the file; a run without points asks nothing.
    const std::string before = ReadFile(work / "scores.ini");
    fs::remove(work / "t.txt");
    ASSERT_EQ(RunScript("tap H\nwait 5\nshot again.png\ntap Escape\nwait 2\ntap P\nwait 5\ntap Escape\nwait 5\n"), 0)
        << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSScores", "GSMenu", "GSGame", "GSMenu"}));
    // The same rows, now without the mark of a new entry.
    EXPECT_EQ(PngSize(work / "again.png"), std::make_pair(160, 100));
    EXPECT_NE(ReadFile(work / "again.png"), ReadFile(work / "table.png"));
    EXPECT_EQ(ReadFile(work / "scores.ini"), before);
}

TEST_F(HighScoreRun, ADamagedTableIsReportedKeptAsideAndReplaced) {
    const std::string damaged = "Score1.Points=700\r\nScore1.Level=2\r\nScore1.Date=2026-11-30\r\nScore1.Initials=OLD\r\n"
                                "Score2.Points=lots\r\n\x01\x02\x03 garbage\r\n";
    WriteFile(work / "scores.ini", damaged);
    ASSERT_EQ(RunScript("tap H\nwait 5\ntap Escape\nwait 2\n"), 0) << Errors();
    EXPECT_NE(Errors().find("scores.ini damaged"), std::string::npos) << Errors();
    EXPECT_EQ(ReadFile(work / "scores.ini.bad"), damaged);
    auto scores = Scores();
    EXPECT_EQ(scores["Score1.Initials"], "OLD");
    EXPECT_EQ(scores.count("Score2.Points"), 0u);
    // The replaced file is read quietly, and a new run goes in below the kept one.
    ASSERT_EQ(RunScript(std::string(kPlayAndEscape) + "tap Enter\ntap Enter\ntap Enter\nwait 5\n"), 0) << Errors();
    EXPECT_EQ(Errors().find("damaged"), std::string::npos) << Errors();
    scores = Scores();
    EXPECT_EQ(scores["Score1.Initials"], "OLD");
    EXPECT_EQ(scores["Score2.Initials"], "AAA");
}

TEST_F(HighScoreRun, AnUnwritableTableLosesNothingAndDoesNotStopThePlay) {
    // scores.ini is a folder: it can neither be read nor replaced.
    fs::create_directories(work / "scores.ini");
    ASSERT_EQ(RunScript(std::string(kPlayAndEscape) + "tap Enter\ntap Enter\ntap Enter\nwait 5\ntap Space\nwait 3\n"),
              0)
        << Errors();
    EXPECT_EQ(TraceStates().back(), "GSMenu");
    EXPECT_TRUE(fs::is_directory(work / "scores.ini"));
}

namespace {
// Four short levels of the test's own, so that a run reaches the end screen.
class HighScoreEndRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_scores_end_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds"});
        fs::create_directories(program / "data");
    }
};
} // namespace

TEST_F(HighScoreEndRun, TheEndScreenShowsTheScoreAndTheLastLevelGoesIntoTheTable) {
    // Each level: a boss flies past high above and leaves; level 1 also sends enemies straight at
    // the ship's guns for some points.
    for (int n = 1; n <= 4; ++n) {
        CLevel level;
        level.Create(100, CLevel::kRows);
        auto add = [&](int type, int startX, float x, float y, uint32_t flags) {
            CUnit* u = CreateUnit(type);
            ASSERT_NE(u, nullptr);
            u->type = type;
            u->startX = startX;
            u->x = x;
            u->y = y;
            u->flags = flags;
            level.pendingUnits.push_back(u);
        };
        add(CUnit::TYPE_ENEMY, 5, 160, 10, CUnit::Boss);
        if (n == 1)
            for (int i = 0; i < 4; ++i)
                add(CUnit::TYPE_ENEMY, 10 + 8 * i, 160, 45, 0);
        ASSERT_TRUE(level.SaveLevelFile((program / "data" / ("level" + std::to_string(n) + ".dat")).string()));
    }
    ASSERT_EQ(RunScript("tap P\nwait 2\ndown RControl\nwait 4000\nup RControl\nshot done.png\ntap Space\nwait 5\n"
                        "tap Enter\ntap Enter\ntap Enter\nwait 5\nshot table.png\n"),
              0)
        << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSGame", "GSDone", "GSMenu", "GSInitials", "GSScores"}));
    auto scores = ReadSettings(work / "scores.ini");
    EXPECT_EQ(scores["Score1.Level"], "4");
    EXPECT_EQ(scores["Score1.Initials"], "AAA");
    EXPECT_GT(std::stoul(scores["Score1.Points"]), 0u);
}

TEST_F(HighScoreRun, ADemoRunsTheSameWhateverTheTableAndWritesNone) {
    // A table of ten runs far beyond this one: the player's own.
    std::string full;
    for (int i = 1; i <= 10; ++i) {
        const std::string k = "Score" + std::to_string(i) + ".";
        full += k + "Points=" + std::to_string(1000000 - i) + "\r\n" + k + "Level=4\r\n" + k +
                "Date=2026-01-01\r\n" + k + "Initials=TOP\r\n";
    }
    WriteFile(work / "scores.ini", full);
    // Recorded, the run asks for initials (the table is the demo's own, empty one) and writes none.
    WriteFile(work / "s.txt", std::string(kPlayAndEscape) + "tap Enter\ntap Enter\ntap Enter\nwait 5\ntap Space\nwait 5\n");
    ASSERT_EQ(Run("--headless --script s.txt --trace t.txt --record d.demo"), 0) << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSGame", "GSMenu", "GSInitials", "GSScores", "GSMenu"}));
    EXPECT_EQ(ReadFile(work / "scores.ini"), full);
    // Played where there is no table at all: the same run, and still no file.
    fs::remove(work / "scores.ini");
    ASSERT_EQ(Run("--headless --play d.demo --fast"), 0) << Errors();
    EXPECT_FALSE(fs::exists(work / "scores.ini"));
}
