// The game in a real window: each test runs the program on the SDL2 backend in a private Xvfb
// server (no window manager) and acts on it from outside as a player would, with xdotool: key taps
// of no length at all, taking the focus away and giving it back, full screen and the editor's
// mouse in it. Screenshots come from the X server itself (ImageMagick's import).
#include "tests/desktop/XSession.h"
#include "tests/support/ProgramRun.h"
#include "tools/igfconv/PngRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace ProgramRun;
using XSession::Picture;
using XSession::WaitUntil;

namespace {

class Desktop : public ProgramFixture {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!XSession::Have(tool)) GTEST_SKIP() << tool << " is not installed";
        root = TestFolder("vantor_desktop_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds", "tunara.so"});
        // The editor saves into the data folder: a copy, so the repository's levels stay as they are.
        fs::copy(fs::path(VANTOR_PROGRAM_DIR) / "data", program / "data", fs::copy_options::recursive);
    }

    // An X server with a screen of this size, and the game in it with a trace; sets `window`.
    void StartGame(int width, int height, const std::vector<std::string>& extra = {}) {
        ASSERT_TRUE(x.Start(width, height, (root / "xvfb.log").string())) << x.error;
        std::vector<std::string> args = {Binary().string(), "--trace", "t.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_GT(x.Launch(work.string(), args), 0);
        // SDL may make the window again when it first draws into it: look for it once the menu
        // is up and has drawn a few frames.
        ASSERT_TRUE(WaitForTrace("state=GSMenu")) << ReadFile(work / "err.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        window = x.FindWindow("^Vantor", 30.0);
        ASSERT_FALSE(window.empty()) << "no game window\n" << ReadFile(work / "err.txt");
        x.Tool("xdotool windowfocus --sync " + window);
    }

    bool TraceHas(const std::string& text) const {
        return ReadFile(work / "t.txt").find(text) != std::string::npos;
    }
    // The limits of the waits below are generous: a machine busy with other work may be slow.
    bool WaitForTrace(const std::string& text, double seconds = 30.0) const {
        return WaitUntil(seconds, [&] { return TraceHas(text); });
    }
    // A screenshot of the game window (or "root").
    Picture Shot(const std::string& name, const std::string& of = "") {
        Picture p;
        const std::string file = (root / (name + ".png")).string();
        if (x.Capture(of.empty() ? window : of, file, p)) return p;
        // The window may have been made again: find it by its name once more.
        if (of.empty()) window = x.FindWindow("^Vantor", 10.0);
        EXPECT_TRUE(x.Capture(of.empty() ? window : of, file, p)) << name << ": " << x.captureError;
        return p;
    }

    XSession::Server x;
    std::string window;
};

// The map cells of a level file (the first chunk: id, size, a zero, width, height, cells by rows).
struct LevelMap {
    int width = 0, height = 0;
    std::vector<int32_t> cells;
};

LevelMap ReadMap(const fs::path& file) {
    LevelMap map;
    const std::string b = ReadFile(file);
    auto i32 = [&](size_t at) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                                    static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
    };
    if (b.size() < 18) return map;
    map.width = i32(10);
    map.height = i32(14);
    const size_t count = static_cast<size_t>(map.width) * map.height;
    if (map.width <= 0 || map.height <= 0 || b.size() < 18 + count * 4) return LevelMap{};
    for (size_t i = 0; i < count; ++i)
        map.cells.push_back(i32(18 + i * 4));
    return map;
}

} // namespace

// xdotool's "key" sends the press and the release back to back: a tap of no length. Each one is
// seen: P in the menu starts the game, F3 writes the screenshot, 2 switches to the second weapon
// (its name replaces the first one's in the score line).
TEST_F(Desktop, TapsOfNoLengthAreEachSeen) {
    StartGame(640, 480);
    ASSERT_TRUE(WaitForTrace("state=GSMenu"));
    x.Tool("xdotool key p");
    ASSERT_TRUE(WaitForTrace("state=GSGame")) << ReadFile(work / "t.txt");

    x.Tool("xdotool key F3");
    EXPECT_TRUE(WaitUntil(30.0, [&] { return fs::exists(program / "shot.igf"); })) << "F3 made no screenshot";

    // The score line's weapon name (page 53,92 onwards; the window shows the page three times).
    const int x0 = 53 * 3, y0 = 92 * 3, x1 = 110 * 3, y1 = 99 * 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Picture before = Shot("before");
    Picture still = Shot("still");
    ASSERT_TRUE(before.SameIn(still, x0, y0, x1, y1)) << "the weapon name changes by itself";
    x.Tool("xdotool key 2");
    Picture after;
    EXPECT_TRUE(WaitUntil(15.0, [&] {
        after = Shot("after");
        return !after.SameIn(still, x0, y0, x1, y1);
    })) << "the weapon key was not seen";
}

// Focus away: the loop waits, no frame is drawn. Focus back, without any key or mouse input:
// frames come again within a second.
TEST_F(Desktop, FramesResumeWhenTheFocusComesBack) {
    StartGame(800, 600);
    ASSERT_TRUE(WaitForTrace("state=GSMenu"));
    // The menu moves by itself (scrolling text): while the window is active pictures change.
    Picture first = Shot("active1");
    Picture changed;
    ASSERT_TRUE(WaitUntil(15.0, [&] {
        changed = Shot("active2");
        return !changed.SameIn(first, 0, 0, first.width, first.height);
    })) << "the menu does not move";

    // Another window takes the focus (placed beside the game's, so that nothing covers it).
    ASSERT_GT(x.Launch(work.string(), {INPUTPROBE_BINARY, "--seconds", "60"}), 0);
    const std::string other = x.FindWindow("^Input probe$", 30.0);
    ASSERT_FALSE(other.empty());
    x.Tool("xdotool windowmove --sync " + other + " 650 0");
    x.Tool("xdotool windowfocus --sync " + other);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Picture frozen = Shot("inactive1");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Picture stillFrozen = Shot("inactive2");
    EXPECT_TRUE(frozen.SameIn(stillFrozen, 0, 0, frozen.width, frozen.height)) << "frames while inactive";

    x.Tool("xdotool windowfocus --sync " + window);
    // A screenshot taken less than a second after the focus came back shows a new frame. A machine
    // busy with other work gets three seconds, and at least two screenshots (the loop of old waited
    // for input for ever, so any limit tells the two apart).
    const auto back = std::chrono::steady_clock::now();
    bool resumed = false;
    for (int attempt = 0; !resumed; ++attempt) {
        const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count();
        if (since > 3.0 && attempt >= 2) break;
        const Picture now = Shot("resumed");
        resumed = !now.SameIn(stillFrozen, 0, 0, now.width, now.height);
    }
    EXPECT_TRUE(resumed) << "no frame within a second of getting the focus back";
}

// Alt+Enter on an X server without a window manager: the window covers the screen, the page
// scaled by a whole factor (5 on 800 x 600) and centred between black bars. The editor then paints
// the cell under the pointer, mapped through that rectangle, and Alt+Enter switches back and forth.
TEST_F(Desktop, FullScreenCoversTheScreenAndTheEditorPaintsUnderThePointer) {
    StartGame(800, 600);
    ASSERT_TRUE(WaitForTrace("state=GSMenu"));
    x.Tool("xdotool key e");
    ASSERT_TRUE(WaitForTrace("state=GSEdit"));
    x.Tool("xdotool key alt+Return");
    ASSERT_TRUE(WaitUntil(30.0, [&] { return x.Size(window) == "800x600"; })) << x.Size(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const Picture screen = Shot("fullscreen", "root");
    ASSERT_EQ(screen.width, 800);
    ASSERT_EQ(screen.height, 600);
    const int top = 50, factor = 5; // the page: 800 x 500 from (0, 50)
    int blackBars = 0, wholeBlocks = 0, blocks = 0, outerContent = 0;
    for (int y = 0; y < 600; ++y)
        for (int x0 = 0; x0 < 800; ++x0)
            if ((y < top || y >= top + 500) && screen.At(x0, y) == 0) ++blackBars;
    for (int by = 0; by < 100; ++by) {
        for (int bx = 0; bx < 160; ++bx) {
            const uint32_t c = screen.At(bx * factor, top + by * factor);
            bool same = true;
            for (int dy = 0; dy < factor && same; ++dy)
                for (int dx = 0; dx < factor && same; ++dx)
                    same = screen.At(bx * factor + dx, top + by * factor + dy) == c;
            ++blocks;
            wholeBlocks += same;
            // Outside the 480 x 300 window the game had before (x 160..639, y 150..449).
            if (c != 0 && (bx * factor < 160 || bx * factor >= 640)) ++outerContent;
        }
    }
    EXPECT_EQ(blackBars, 2 * 50 * 800) << "the bars above and below the page are not black";
    EXPECT_GE(wholeBlocks, blocks * 99 / 100) << "the page is not scaled by a whole factor from (0, 50)";
    EXPECT_GT(outerContent, 200) << "the page does not reach the sides of the screen";

    // Brush: the tile after the empty one. Target: an empty cell of the first rows, chosen where
    // the old mapping (client height / 100 per page pixel, no border) would hit another row.
    x.Tool("xdotool key KP_Add");
    const fs::path level = program / "data" / "level1.dat";
    const LevelMap old = ReadMap(level);
    ASSERT_GT(old.width, 30);
    int cx = -1, cy = -1;
    for (int row = 1; row < 8 && cx < 0; ++row)
        for (int col = 2; col < 20 && cx < 0; ++col)
            if (old.cells[static_cast<size_t>(row) * old.width + col] == 0) cx = col, cy = row;
    ASSERT_GE(cx, 0);
    const int sx = (cx * 7 + 3) * factor + 2, sy = top + (cy * 7 + 3) * factor + 2;
    ASSERT_NE((sy / 6) / 7, cy);
    x.Tool("xdotool mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.Tool("xdotool click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto saved = fs::last_write_time(level);
    x.Tool("xdotool key F2");
    ASSERT_TRUE(WaitUntil(30.0, [&] { return fs::last_write_time(level) != saved; })) << "F2 did not save";
    const LevelMap painted = ReadMap(level);
    ASSERT_EQ(painted.cells.size(), old.cells.size());
    std::vector<std::pair<int, int>> changed;
    for (size_t i = 0; i < old.cells.size(); ++i)
        if (painted.cells[i] != old.cells[i])
            changed.emplace_back(static_cast<int>(i % old.width), static_cast<int>(i / old.width));
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{cx, cy}}));

    // Alt+Enter keeps working: back to the window, and to full screen again.
    x.Tool("xdotool key alt+Return");
    EXPECT_TRUE(WaitUntil(30.0, [&] { return x.Size(window) == "480x300"; })) << x.Size(window);
    x.Tool("xdotool key alt+Return");
    EXPECT_TRUE(WaitUntil(30.0, [&] { return x.Size(window) == "800x600"; })) << x.Size(window);
}

// The desktop ties the window to its launcher and shows the program's own icon: the window class
// is the desktop entry's StartupWMClass, and _NET_WM_ICON holds the 64-pixel icon the package
// installs, pixel for pixel.
TEST_F(Desktop, WindowNamesItsLauncherAndCarriesTheIcon) {
    if (!XSession::Have("xprop")) GTEST_SKIP() << "xprop is not installed";
    StartGame(640, 480);
    const std::string entry = ReadFile(fs::path(VANTOR_SOURCE_DIR) / "dist" / "org.vantor.Vantor.desktop");
    const size_t at = entry.find("\nStartupWMClass=");
    ASSERT_NE(at, std::string::npos) << "the desktop entry names no window class";
    const size_t from = at + std::string("\nStartupWMClass=").size();
    const std::string wmClass = entry.substr(from, entry.find('\n', from) - from);
    EXPECT_EQ(x.Tool("xprop -id " + window + " WM_CLASS"),
              "WM_CLASS(STRING) = \"" + wmClass + "\", \"" + wmClass + "\"");

    // Width, height and the pixels as 0xAARRGGBB, written out as plain numbers.
    const std::string text = x.Tool("xprop -id " + window + " -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON");
    std::vector<uint32_t> values;
    const size_t equals = text.find('=');
    ASSERT_NE(equals, std::string::npos) << "the window has no icon: " << text;
    std::istringstream numbers(text.substr(equals + 1));
    for (std::string n; std::getline(numbers, n, ',');)
        values.push_back(static_cast<uint32_t>(std::stoul(n)));
    igfconv::Rgba icon;
    std::string error;
    ASSERT_TRUE(igfconv::ReadPng(VANTOR_ICON_PNG, icon, error)) << error;
    ASSERT_EQ(values.size(), 2 + icon.px.size()) << text.substr(0, 200);
    EXPECT_EQ(values[0], static_cast<uint32_t>(icon.width));
    EXPECT_EQ(values[1], static_cast<uint32_t>(icon.height));
    EXPECT_TRUE(std::equal(icon.px.begin(), icon.px.end(), values.begin() + 2)) << "the icon's pixels differ";
}

// Started in full screen, Alt+Enter goes to a window of the configured scale (3: 480 x 300), not to
// the bare page size.
TEST_F(Desktop, AltEnterFromAFullScreenStartGivesTheConfiguredWindow) {
    StartGame(800, 600, {"-f"});
    ASSERT_TRUE(WaitUntil(30.0, [&] { return x.Size(window) == "800x600"; })) << x.Size(window);
    x.Tool("xdotool key alt+Return");
    EXPECT_TRUE(WaitUntil(30.0, [&] { return x.Size(window) == "480x300"; })) << x.Size(window);
}

// Without any display the game says so and ends with status 1, instead of running unseen on a
// display driver that shows nothing.
class NoDisplay : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_nodisplay_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds", "data", "tunara.so"});
    }
};

TEST_F(NoDisplay, TheGameSaysSoAndExitsOne) {
    const int status =
        ExitStatus("cd " + Quote(work.string()) +
                   " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
                   "timeout 60 " +
                   Quote(Binary().string()) + " > out.txt 2> err.txt");
    EXPECT_EQ(status, 1) << Errors();
    EXPECT_NE(Errors().find("No display to show the game on"), std::string::npos) << Errors();
}
