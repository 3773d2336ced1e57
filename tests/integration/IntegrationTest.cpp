// The program as a whole: each test builds a program folder of its own (a copy of the binary in
// "Release/" beside links to the generated images, sounds and music module) and a working folder,
// runs the binary with a script and checks the trace, the files it wrote and its exit status.
#include "tests/support/ProgramRun.h"
#include "tools/igfconv/PngRead.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

class Program : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_it_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds", "data", "tunara.so"});
    }
};

} // namespace

TEST_F(Program, MenuRunsWritesAPictureAndTracesTheState) {
    ASSERT_EQ(RunScript("# the menu for one second\nwait 100\nshot menu.png\n"), 0) << Errors();
    EXPECT_EQ(PngSize(work / "menu.png"), std::make_pair(160, 100));
    const std::string trace = ReadFile(work / "t.txt");
    EXPECT_EQ(trace.rfind("frame=0 state=GSMenu\n", 0), 0u) << trace;
    // Nothing is written into the program folder by a plain run.
    EXPECT_FALSE(fs::exists(program / "shot.igf"));
}

TEST_F(Program, MenuCursorWrapsBothWays) {
    // Up on PLAY selects QUIT: choosing it ends the program before the shot.
    ASSERT_EQ(RunScript("tap Up\ntap Space\nwait 50\nshot late.png\n"), 0) << Errors();
    EXPECT_FALSE(fs::exists(work / "late.png"));
    // Quitting from the menu ends through the framework's shutdown: the bindings are still saved.
    EXPECT_EQ(ReadSettings(work / "settings.ini").count("Control.Fire"), 1u);
    // Up, up: CONTROLS.
    ASSERT_EQ(RunScript("tap Up\ntap Up\ntap Enter\nwait 3\n"), 0) << Errors();
    // Up, down: PLAY again (Escape leads back from the game, when the play state is there).
    ASSERT_EQ(RunScript("tap Up\ntap Down\ntap Space\nwait 3\ntap Escape\nwait 3\nshot still.png\n"), 0)
        << Errors();
    EXPECT_TRUE(fs::exists(work / "still.png"));
    std::vector<std::string> expected = {"GSMenu", "GSMenu", "GSOptions", "GSMenu"};
    if (TraceStates().size() > expected.size()) {
        expected.push_back("GSGame");
        expected.push_back("GSMenu");
    }
    EXPECT_EQ(TraceStates(), expected);
}

TEST_F(Program, OptionsRebindFireToSpaceAndEscapeCancels) {
    ASSERT_EQ(RunScript("tap Down\ntap Enter\nwait 2\n"
                        "tap Down\ntap Down\ntap Down\ntap Down\ntap Enter\nwait 2\ntap Space\nwait 2\n"
                        "tap Up\ntap Space\nwait 2\ntap Escape\nwait 2\ntap Escape\nwait 2\n"),
              0)
        << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSOptions", "GSMenu"}));
    auto settings = ReadSettings(work / "settings.ini");
    // Main-block keys have their scan code as virtual key: Space is 57.
    EXPECT_EQ(settings["Control.Fire"], "57");
    const std::string down = settings["Control.Down"];

    // A first start elsewhere binds the defaults: the cancelled rebinding left Down alone.
    fs::remove(work / "settings.ini");
    ASSERT_EQ(RunScript("wait 1\n"), 0);
    EXPECT_EQ(ReadSettings(work / "settings.ini")["Control.Down"], down);
}

TEST_F(Program, DOpensTheEndScreenAndSpaceReturns) {
    ASSERT_EQ(RunScript("wait 2\ntap D\nwait 100\nshot done.png\ntap Space\nwait 3\n"), 0) << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSDone", "GSMenu"}));
    EXPECT_EQ(PngSize(work / "done.png"), std::make_pair(160, 100));
}

TEST_F(Program, SpaceHeldFromTheEndScreenChoosesNothingInTheMenu) {
    ASSERT_EQ(RunScript("tap D\nwait 3\ndown Space\nwait 5\nup Space\nwait 3\n"), 0) << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu", "GSDone", "GSMenu"}));
}

TEST_F(Program, F3WritesTheScreenshotIntoTheProgramFolder) {
    ASSERT_EQ(RunScript("wait 3\ntap F3\nwait 2\n"), 0) << Errors();
    ASSERT_TRUE(fs::exists(program / "shot.igf"));
    // 160 x 100 at the window page's 15 bits, uncompressed, with its palette.
    EXPECT_EQ(fs::file_size(program / "shot.igf"), 32783u);
    EXPECT_FALSE(fs::exists(work / "shot.igf"));

    // In the console F3 recalls the last command and takes no picture.
    fs::remove(program / "shot.igf");
    fs::remove(program / "shot.png");
    ASSERT_EQ(RunScript("wait 2\ntap F11\ntap F3\ntap F11\nwait 2\n"), 0) << Errors();
    EXPECT_FALSE(fs::exists(program / "shot.igf"));
    EXPECT_FALSE(fs::exists(program / "shot.png"));
}

// F3 writes the page as PNG beside the IGF too (on the still CONTROLS screen it is the picture a
// scripted shot takes); a number after a shot's name enlarges the page by whole squares.
TEST_F(Program, F3WritesAPngBesideItAndShotsEnlarge) {
    ASSERT_EQ(RunScript("tap Down\ntap Enter\nwait 5\ntap F3\nwait 2\nshot s.png\nshot s3.png 3\n"), 0)
        << Errors();
    igfconv::Rgba f3, shot, large;
    std::string error;
    ASSERT_TRUE(igfconv::ReadPng((program / "shot.png").string(), f3, error)) << error;
    ASSERT_TRUE(igfconv::ReadPng((work / "s.png").string(), shot, error)) << error;
    ASSERT_TRUE(igfconv::ReadPng((work / "s3.png").string(), large, error)) << error;
    ASSERT_EQ(f3.width, 160);
    ASSERT_EQ(f3.height, 100);
    EXPECT_TRUE(f3.px == shot.px) << "the F3 picture differs from the page";
    ASSERT_EQ(large.width, 480);
    ASSERT_EQ(large.height, 300);
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 480; ++x)
            differing += large.At(x, y) != shot.At(x / 3, y / 3);
    EXPECT_EQ(differing, 0);
}

TEST_F(Program, FirstStartWritesTheTenBindingsAndTheNextStartReadsThem) {
    ASSERT_FALSE(fs::exists(work / "settings.ini"));
    ASSERT_EQ(RunScript("wait 2\n"), 0) << Errors();
    auto settings = ReadSettings(work / "settings.ini");
    const char* keys[] = {"Control.Left",       "Control.Right",     "Control.Up",      "Control.Down",
                          "Control.Fire",       "Control.Weapon1",   "Control.Weapon2", "Control.Weapon3",
                          "Control.PrevWeapon", "Control.NextWeapon"};
    for (const char* key : keys) {
        ASSERT_TRUE(settings.count(key)) << key;
        EXPECT_GT(std::atoi(settings[key].c_str()), 0) << key;
    }
    // Beside them only the player settings (the headless backend has no pads to bind).
    size_t playerSettings = 0;
    for (const auto& [key, value] : settings)
        playerSettings += key.rfind("Settings.", 0) == 0;
    EXPECT_EQ(playerSettings, 4u);
    EXPECT_EQ(settings.size(), 14u);

    // Bindings come back from the file.
    std::string text = ReadFile(work / "settings.ini");
    const size_t at = text.find("Control.Fire=");
    text.replace(at, text.find('\r', at) - at, "Control.Fire=57");
    WriteFile(work / "settings.ini", text);
    ASSERT_EQ(RunScript("wait 2\n"), 0);
    EXPECT_EQ(ReadSettings(work / "settings.ini")["Control.Fire"], "57");
}

TEST_F(Program, AConsoleSetSurvivesIntoTheSettings) {
    ASSERT_EQ(RunScript("wait 2\ntap F11\ntext set Sample.Value 42\ntap Enter\ntap F11\nwait 2\n"), 0)
        << Errors();
    auto settings = ReadSettings(work / "settings.ini");
    EXPECT_EQ(settings["Sample.Value"], "42");
    EXPECT_EQ(settings.count("Control.Fire"), 1u);
}

TEST_F(Program, KeysTypedIntoTheConsoleDoNotReachTheMenu) {
    // D would open the end screen and Escape would quit; with the console open they only type.
    ASSERT_EQ(RunScript("wait 2\ntap F11\ntap D\ntap Escape\ntap F11\nwait 3\nshot after.png\n"), 0)
        << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu"}));
    EXPECT_TRUE(fs::exists(work / "after.png"));
}

TEST_F(Program, AltEnterInTheMenuSwitchesTheScreenAndChoosesNothing) {
    ASSERT_EQ(RunScript("wait 2\ndown LAlt\ntap Enter\nup LAlt\nwait 3\nshot full.png\n"), 0) << Errors();
    EXPECT_EQ(TraceStates(), (std::vector<std::string>{"GSMenu"}));
    EXPECT_EQ(PngSize(work / "full.png"), std::make_pair(160, 100));
}

TEST_F(Program, QuitFromTheScriptSavesLikeClosingTheWindow) {
    ASSERT_EQ(RunScript("wait 2\nquit\nwait 100\nshot late.png\n"), 0) << Errors();
    EXPECT_FALSE(fs::exists(work / "late.png"));
    EXPECT_TRUE(fs::exists(work / "settings.ini"));
}

TEST_F(Program, BadOptionsAndScriptsEndWithStatus2) {
    WriteFile(work / "bad.txt", "wait 1\n\n# fine so far\njump 3\n");
    EXPECT_EQ(Run("--headless --script bad.txt"), 2);
    EXPECT_NE(Errors().find("bad.txt:4"), std::string::npos) << Errors();
    const char* badScripts[] = {"wait\n",    "wait -1\n",      "tap NoSuchKey\n", "down 293\n",
                                "mouse 1\n", "click middle\n", "shot\n",          "quit now\n"};
    for (const char* script : badScripts) {
        WriteFile(work / "bad.txt", script);
        EXPECT_EQ(Run("--headless --script bad.txt"), 2) << script;
    }
    EXPECT_EQ(Run("--headless --script missing.txt"), 2);
    EXPECT_EQ(Run("--headless --frobnicate"), 2);
    EXPECT_EQ(Run("--headless --dt"), 2);
    EXPECT_EQ(Run("--headless --dt zero"), 2);
    EXPECT_EQ(Run("--headless --seed -4"), 2);
    EXPECT_FALSE(fs::exists(work / "settings.ini")); // none of them started the game
}

// A script from a pipe is read to its end, though its size reads as 0.
TEST_F(Program, AScriptFromAPipeIsReadToItsEnd) {
    auto piped = [&](const std::string& script) {
        WriteFile(work / "p.txt", script);
        return ExitStatus("cd " + Quote(work.string()) + " && cat p.txt | " + Quote(Binary().string()) +
                          " --headless --script /dev/stdin > out.txt 2> err.txt");
    };
    EXPECT_EQ(piped("wait 1\njump 3\n"), 2);
    EXPECT_NE(Errors().find("/dev/stdin:2: unknown command"), std::string::npos) << Errors();
    EXPECT_EQ(piped("wait 5\nshot piped.png\n"), 0) << Errors();
    EXPECT_TRUE(fs::exists(work / "piped.png"));
}

TEST_F(Program, StartWithoutPicturesFailsNothing) {
    // Missing data files leave pictures out; the menu still runs and exits normally.
    fs::remove(program / "images");
    ASSERT_EQ(RunScript("wait 5\nshot bare.png\n"), 0) << Errors();
    EXPECT_EQ(PngSize(work / "bare.png"), std::make_pair(160, 100));
    // A player who started the game from a terminal is told, one line for each file.
    const std::string errors = Errors();
    EXPECT_NE(errors.find("vantor: warning: "), std::string::npos) << errors;
    for (const char* file : {"tiles.igf", "objects.igf", "font.igf", "title.igf"})
        EXPECT_NE(errors.find(file), std::string::npos) << file << "\n" << errors;
}

TEST_F(Program, Sdl2SmokeUnderXvfb) {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
        const std::string probe = std::string("command -v ") + tool + " > /dev/null 2>&1";
        if (std::system(probe.c_str()) != 0) GTEST_SKIP() << tool << " is not installed";
    }
    const std::string command = "cd " + Quote(work.string()) + " && bash " + Quote(VANTOR_SMOKE_SCRIPT) +
                                " " + Quote(Binary().string()) + " > smoke.txt 2>&1";
    EXPECT_EQ(ExitStatus(command), 0) << ReadFile(work / "smoke.txt");
    EXPECT_EQ(PngSize(work / "sdl2.png"), std::make_pair(160, 100));
    EXPECT_GT(fs::file_size(work / "screen.png"), 0u);
    EXPECT_TRUE(fs::exists(work / "settings.ini"));
}
