// The program as a whole: each test builds a program folder of its own (a copy of the binary in
// "Release/" beside links to the generated images, sounds and music module) and a working folder,
// runs the binary with a script and checks the trace, the files it wrote and its exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// "key=value" lines of a settings file.
std::map<std::string, std::string> ReadSettings(const fs::path& p) {
    std::map<std::string, std::string> values;
    std::istringstream in(ReadFile(p));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Width and height of a PNG file, 0 x 0 when it is none.
std::pair<int, int> PngSize(const fs::path& p) {
    const std::string b = ReadFile(p);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&](size_t o) {
        return (static_cast<uint8_t>(b[o]) << 24) | (static_cast<uint8_t>(b[o + 1]) << 16) |
               (static_cast<uint8_t>(b[o + 2]) << 8) | static_cast<uint8_t>(b[o + 3]);
    };
    return {be32(16), be32(20)};
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vantor_it_XXXXXX";
        root = ::mkdtemp(tmpl);
        program = root / "prog";
        work = root / "work";
        fs::create_directories(program / "Release");
        fs::create_directories(work);
        fs::copy_file(VANTOR_BINARY, program / "Release" / "vantor");
        fs::permissions(program / "Release" / "vantor", fs::perms::owner_all, fs::perm_options::add);
        for (const char* name : {"images", "sounds", "data", "tunara.so"}) {
            const fs::path source = fs::path(VANTOR_PROGRAM_DIR) / name;
            if (fs::exists(source)) fs::create_symlink(source, program / name);
        }
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the program in the working folder; the exit status, -1 when it did not exit normally.
    int Run(const std::string& arguments) {
        const std::string command = "cd " + Quote(work.string()) + " && " +
                                    Quote((program / "Release" / "vantor").string()) + " " + arguments +
                                    " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs a headless script with a trace.
    int RunScript(const std::string& script) {
        WriteFile(work / "s.txt", script);
        return Run("--headless --script s.txt --trace t.txt");
    }
    std::vector<std::string> TraceStates() {
        std::vector<std::string> states;
        std::istringstream in(ReadFile(work / "t.txt"));
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find(" state=");
            if (at != std::string::npos) states.push_back(line.substr(at + 7));
        }
        return states;
    }
    std::string Errors() { return ReadFile(work / "err.txt"); }

    fs::path root, program, work;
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
    ASSERT_EQ(RunScript("wait 2\ntap F11\ntap F3\ntap F11\nwait 2\n"), 0) << Errors();
    EXPECT_FALSE(fs::exists(program / "shot.igf"));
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
    EXPECT_EQ(settings.size(), 10u);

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

TEST_F(Program, StartWithoutPicturesFailsNothing) {
    // Missing data files leave pictures out; the menu still runs and exits normally.
    fs::remove(program / "images");
    ASSERT_EQ(RunScript("wait 5\nshot bare.png\n"), 0) << Errors();
    EXPECT_EQ(PngSize(work / "bare.png"), std::make_pair(160, 100));
}

TEST_F(Program, Sdl2SmokeUnderXvfb) {
    for (const char* tool : {"xvfb-run", "xdotool", "import"}) {
        const std::string probe = std::string("command -v ") + tool + " > /dev/null 2>&1";
        if (std::system(probe.c_str()) != 0) GTEST_SKIP() << tool << " is not installed";
    }
    const std::string command = "cd " + Quote(work.string()) + " && bash " + Quote(VANTOR_SMOKE_SCRIPT) +
                                " " + Quote((program / "Release" / "vantor").string()) + " > smoke.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(work / "smoke.txt");
    EXPECT_EQ(PngSize(work / "sdl2.png"), std::make_pair(160, 100));
    EXPECT_GT(fs::file_size(work / "screen.png"), 0u);
    EXPECT_TRUE(fs::exists(work / "settings.ini"));
}
