// The level editor in the real program: each test builds a program folder of its own (a copy of
// the binary in "Release/", links to the generated images, sounds and music module, and a COPY of
// the data folder, which the editor writes), runs a headless script from the menu into the editor
// and checks the trace, the level files written and the screenshots.
#include "framework/ProgramPath.h"
#include "game/Level.h"
#include "game/Unit.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

// A screenshot as 0xRRGGBB pixels; empty when the file is not a readable PNG.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The pixels of a rectangle (inclusive), row by row.
    std::vector<uint32_t> Area(int x1, int y1, int x2, int y2) const {
        std::vector<uint32_t> out;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                out.push_back(At(x, y));
        return out;
    }
};

Picture ReadPng(const fs::path& p) {
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str())) return pic;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return pic;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pic.pixels.push_back(static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 |
                             rgb[i + 2]);
    return pic;
}

class EditorRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_edit_it_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds", "tunara.so"});
        // The editor writes into the data folder: the test's own copy.
        fs::copy(fs::path(VANTOR_PROGRAM_DIR) / "data", program / "data", fs::copy_options::recursive);
        Nuvo::SetProgramExecutablePath(Binary().string());
    }
    void TearDown() override {
        Nuvo::SetProgramExecutablePath("");
        ProgramFixture::TearDown();
    }

    fs::path LevelFile(int n) const { return program / "data" / ("level" + std::to_string(n) + ".dat"); }
};

// From the menu into the editor (E), ready in tile mode at level 1.
const char* const kOpenEditor = "wait 10\ntap E\nwait 5\n";

} // namespace

TEST_F(EditorRun, PaintsPlacesSavesIntoTheProgramFolderAndReturnsToTheMenu) {
    fs::remove(LevelFile(2)); // "Plus" below opens a number without a file
    CLevel before;
    ASSERT_TRUE(before.LoadLevelFile(LevelFile(1).string()));
    const size_t unitsBefore = before.pendingUnits.size();

    std::string script = kOpenEditor;
    script += "# tile 2 as the brush, then a drag along row 3 from column 3 to 5\n"
              "tap 78\nwait 1\ntap 78\nwait 1\n"
              "mouse 21 23\ndown 216\nwait 2\nmouse 28 23\nwait 2\nmouse 37 23\nwait 2\nup 216\nwait 2\n"
              "shot tiles.png\n"
              "# unit mode, brush type 3 (plain enemy), placed at page (100, 40)\n"
              "tap M\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\n"
              "mouse 100 40\nclick left\nwait 2\nshot unit.png\n"
              "# property mode: group 2, then back\n"
              "tap Space\nwait 1\ntap G\nwait 1\ntap G\nwait 1\nshot properties.png\ntap Space\nwait 1\n"
              "tap F2\nwait 2\n"
              "# a new level number without a file keeps the map; save it as level 2\n"
              "tap 27\nwait 2\ntap F2\nwait 2\n"
              "tap Escape\nwait 5\nshot menu.png\n";
    ASSERT_EQ(RunScript(script), 0) << Errors();

    const std::vector<std::string> states = TraceStates();
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], "GSMenu");
    EXPECT_EQ(states[1], "GSEdit");
    EXPECT_EQ(states[2], "GSMenu");

    CLevel saved;
    ASSERT_TRUE(saved.LoadLevelFile(LevelFile(1).string()));
    EXPECT_EQ(saved.width, before.width);
    for (int cx = 3; cx <= 5; ++cx)
        EXPECT_EQ(saved.GetTile(cx, 3), 2) << cx;
    ASSERT_EQ(saved.pendingUnits.size(), unitsBefore + 1);
    const CUnit* placed = nullptr;
    for (const CUnit* u : saved.pendingUnits)
        if (u->startX == -60 && u->type == 3) placed = u;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->x, 160.0f);
    EXPECT_EQ(placed->y, 40.0f);
    EXPECT_EQ(placed->group, 2);

    CLevel second;
    ASSERT_TRUE(second.LoadLevelFile(LevelFile(2).string()));
    EXPECT_EQ(second.width, saved.width);
    EXPECT_EQ(second.GetTile(4, 3), 2);
    EXPECT_TRUE(second.pendingUnits.empty());

    // What the user saw: the painted wall, the outlined new unit, the property page.
    const Picture tiles = ReadPng(work / "tiles.png");
    ASSERT_EQ(tiles.width, 160);
    EXPECT_NE(tiles.At(24, 24), 0u); // painted cell (3, 3)
    const Picture unit = ReadPng(work / "unit.png");
    ASSERT_EQ(unit.width, 160);
    bool magenta = false;
    for (uint32_t p : unit.Area(80, 25, 120, 55))
        magenta = magenta || p == 0xFF00FF;
    EXPECT_TRUE(magenta) << "the selection outline";
    const Picture properties = ReadPng(work / "properties.png");
    ASSERT_EQ(properties.width, 160);
    int lit = 0;
    for (uint32_t p : properties.Area(0, 0, 60, 8)) // "GROUP 2"
        lit += p != 0;
    EXPECT_GT(lit, 20);
}

TEST_F(EditorRun, FailedSaveIsShownOnTheStatusLineAndTheOldFileStays) {
    // The level file's name is taken by a folder with a file in it: no save can replace it.
    fs::remove(LevelFile(1));
    fs::create_directories(LevelFile(1));
    WriteFile(LevelFile(1) / "keep.txt", "precious");

    std::string script = kOpenEditor;
    script += "mouse 80 40\nwait 2\nshot before.png\ntap F2\nwait 2\nshot failed.png\n"
              "wait 400\nshot later.png\n";
    ASSERT_EQ(RunScript(script), 0) << Errors();
    EXPECT_EQ(ReadFile(LevelFile(1) / "keep.txt"), "precious");
    for (const auto& entry : fs::directory_iterator(program / "data"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    const Picture before = ReadPng(work / "before.png");
    const Picture failed = ReadPng(work / "failed.png");
    const Picture later = ReadPng(work / "later.png");
    ASSERT_EQ(before.width, 160);
    ASSERT_EQ(failed.width, 160);
    ASSERT_EQ(later.width, 160);
    // The status line shows the notice instead of the read-outs, for a few seconds.
    EXPECT_NE(failed.Area(0, 91, 140, 99), before.Area(0, 91, 140, 99));
    EXPECT_EQ(later.Area(0, 91, 140, 99), before.Area(0, 91, 140, 99));
    // The level number stays where it is.
    EXPECT_EQ(failed.Area(150, 91, 159, 99), before.Area(150, 91, 159, 99));
}

TEST_F(EditorRun, MouseFollowsTheWindowsScaleFactor) {
    // Key 5 in the menu makes the window 800 x 500: five client pixels per page pixel.
    ASSERT_EQ(RunScript("wait 5\ntap 5\nwait 5\ntap E\nwait 5\ntap M\nwait 1\n"
                        "mouse 133 77\nclick left\nwait 2\ntap F2\nwait 2\n"),
              0)
        << Errors();
    CLevel saved;
    ASSERT_TRUE(saved.LoadLevelFile(LevelFile(1).string()));
    const CUnit* placed = nullptr;
    for (const CUnit* u : saved.pendingUnits)
        if (u->startX == 133 - 160) placed = u;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->y, 77.0f);
}

namespace {

// Ctrl+Z and Ctrl+Y in a script.
const char* const kUndo = "down LControl\ntap Z\nup LControl\nwait 1\n";
const char* const kRedo = "down LControl\ntap Y\nup LControl\nwait 1\n";

// Five edits of level 1, each one undo step: a paint stroke, a placed unit, a move of it, a
// property step, and the deletion of the unit after it in the list.
const char* const kFiveEdits = "tap 78\nwait 1\nmouse 21 30\ndown 216\nwait 2\nmouse 40 30\nwait 2\nup 216\nwait 2\n"
                               "tap M\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\n"
                               "mouse 100 40\nclick left\nwait 2\n"
                               "tap Right\nwait 2\n"
                               "tap Space\nwait 1\ntap E\nwait 1\ntap Space\nwait 1\n"
                               "tap 1\nwait 1\ntap Delete\nwait 2\n";

int CountBright(const Picture& pic, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (uint32_t p : pic.Area(x1, y1, x2, y2))
        n += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) > 200;
    return n;
}

} // namespace

TEST_F(EditorRun, TestPlayStartsAtTheViewAndReturnsToTheSameEditorWithTheEdits) {
    std::string script = kOpenEditor;
    script += "tap M\nwait 1\ndown Right\nwait 150\nup Right\nwait 2\n"
              "tap 78\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\n"
              "mouse 130 40\nclick left\nwait 2\nshot before.png\n"
              "tap F5\nwait 20\nshot play.png\n"
              "down RControl\nwait 1500\nup RControl\n"
              "tap Escape\nwait 5\nshot back.png\ntap F2\nwait 2\n";
    ASSERT_EQ(RunScript(script), 0) << Errors();

    const std::vector<TraceLine> trace = Trace();
    std::vector<std::string> what;
    for (const TraceLine& t : trace)
        what.push_back(t.what);
    const auto game = std::find(what.begin(), what.end(), "state=GSGame");
    ASSERT_NE(game, what.end());
    const auto back = std::find(game, what.end(), "state=GSEdit");
    ASSERT_NE(back, what.end()) << "Escape returns to the editor";
    EXPECT_EQ(*(game + 1), "level=1");
    bool played = false;
    for (auto it = game; it != back; ++it)
        played = played || it->rfind("event=", 0) == 0;
    EXPECT_TRUE(played) << "play events between the two states";

    // The ship starts at the view's left edge, as a checkpoint restart places it.
    const Picture play = ReadPng(work / "play.png");
    ASSERT_EQ(play.width, 160);
    EXPECT_GT(CountBright(play, 4, 38, 26, 52), 10);
    // Back in the editor: the same view, mode, brush and selection.
    const Picture before = ReadPng(work / "before.png");
    const Picture after = ReadPng(work / "back.png");
    ASSERT_EQ(after.width, 160);
    EXPECT_EQ(before.pixels, after.pixels);

    // The unit placed before the test play is still there and is saved (startX 130 + 300 - 160).
    CLevel saved;
    ASSERT_TRUE(saved.LoadLevelFile(LevelFile(1).string()));
    bool found = false;
    for (const CUnit* u : saved.pendingUnits)
        found = found || (u->type == 3 && u->startX == 270 && u->y == 40.0f);
    EXPECT_TRUE(found);
}

TEST_F(EditorRun, UndoAndRedoOfEveryKindOfEditGiveTheSameFileBytes) {
    const std::string original = ReadFile(LevelFile(1));
    auto saveAfter = [&](const std::string& steps) {
        WriteFile(LevelFile(1), original);
        EXPECT_EQ(RunScript(std::string(kOpenEditor) + steps + "tap F2\nwait 2\n"), 0) << Errors();
        return ReadFile(LevelFile(1));
    };
    std::string undoAll, redoAll;
    for (int i = 0; i < 5; ++i) {
        undoAll += kUndo;
        redoAll += kRedo;
    }
    const std::string untouched = saveAfter("");
    const std::string edited = saveAfter(kFiveEdits);
    ASSERT_NE(edited, untouched);
    EXPECT_EQ(saveAfter(std::string(kFiveEdits) + undoAll), untouched);
    EXPECT_EQ(saveAfter(std::string(kFiveEdits) + undoAll + redoAll), edited);
    // One step back leaves the first four edits: the deleted unit is back.
    CLevel four;
    WriteFile(work / "four.dat", saveAfter(std::string(kFiveEdits) + kUndo));
    ASSERT_TRUE(four.LoadLevelFile((work / "four.dat").string()));
    CLevel five;
    WriteFile(work / "five.dat", edited);
    ASSERT_TRUE(five.LoadLevelFile((work / "five.dat").string()));
    EXPECT_EQ(four.pendingUnits.size(), five.pendingUnits.size() + 1);
}

TEST_F(EditorRun, UnsavedWorkSurvivesEscapeAndIsFoundAgain) {
    std::string script = kOpenEditor;
    script += "tap M\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\n"
              "mouse 100 40\nclick left\nwait 2\ntap Escape\nwait 5\ntap E\nwait 5\nshot again.png\n"
              "tap F2\nwait 2\n";
    const std::string original = ReadFile(LevelFile(1));
    ASSERT_EQ(RunScript(script), 0) << Errors();
    const std::vector<std::string> states = TraceStates();
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[2], "GSMenu");
    EXPECT_EQ(states[3], "GSEdit");
    CLevel saved;
    ASSERT_TRUE(saved.LoadLevelFile(LevelFile(1).string()));
    bool found = false;
    for (const CUnit* u : saved.pendingUnits)
        found = found || (u->type == 3 && u->startX == -60);
    EXPECT_TRUE(found) << "the unit placed before Escape";
    // The status line showed the unsaved mark beside the level number.
    const Picture again = ReadPng(work / "again.png");
    ASSERT_EQ(again.width, 160);
    EXPECT_GT(CountBright(again, 143, 91, 148, 99), 2);
    EXPECT_FALSE(fs::exists(program / "data" / "autosave-level1.dat")) << "saved work needs no autosave";
}

TEST_F(EditorRun, AutosaveOfAKilledRunIsOfferedAndRestored) {
    const std::string original = ReadFile(LevelFile(1));
    std::string script = kOpenEditor;
    script += "tap M\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\n"
              "mouse 100 40\nclick left\nwait 400\n";
    for (int i = 0; i < 200; ++i)
        script += "wait 1000\n";
    WriteFile(work / "s.txt", script);
    ASSERT_EQ(ExitStatus("cd " + Quote(work.string()) + " && (" + Quote(Binary().string()) +
                         " --headless --script s.txt > out.txt 2> err.txt & echo $! > pid)"),
              0);
    const fs::path autosave = program / "data" / "autosave-level1.dat";
    for (int i = 0; i < 400 && !fs::exists(autosave); ++i)
        ::usleep(50000);
    ExitStatus("kill -9 $(cat " + Quote((work / "pid").string()) + ")");
    ASSERT_TRUE(fs::exists(autosave));
    EXPECT_EQ(ReadFile(LevelFile(1)), original) << "the level file itself is untouched";

    script = kOpenEditor;
    script += "shot offer.png\ntap Y\nwait 2\ntap F2\nwait 2\n";
    ASSERT_EQ(RunScript(script), 0) << Errors();
    const Picture offer = ReadPng(work / "offer.png");
    ASSERT_EQ(offer.width, 160);
    EXPECT_GT(CountBright(offer, 0, 20, 159, 60), 100) << "the offer is on screen";
    CLevel saved;
    ASSERT_TRUE(saved.LoadLevelFile(LevelFile(1).string()));
    bool found = false;
    for (const CUnit* u : saved.pendingUnits)
        found = found || (u->type == 3 && u->startX == -60);
    EXPECT_TRUE(found) << "the autosaved unit";
    EXPECT_FALSE(fs::exists(autosave));
}
