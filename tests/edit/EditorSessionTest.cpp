// The editor beyond its basic rules: the undo history (strokes, unit edits, its length, a new
// history per level file), unsaved work kept per level number and marked, selecting with 1 and 2
// scrolling to the unit, the kept session between visits (and the editor's music after a test
// play), and the table of unit type names.

#include "framework/ProgramPath.h"
#include "game/GSEdit.h"
#include "game/GameData.h"
#include "game/GameHost.h"
#include "game/Level.h"
#include "game/TestPlay.h"
#include "game/Unit.h"
#include "game/UnitNames.h"
#include "input/KeyCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Strata;

namespace {

tEditInput At(int mx, int my) {
    tEditInput in;
    in.mouseX = mx;
    in.mouseY = my;
    return in;
}

tEditInput Press(int code, int mx = 0, int my = 0) {
    tEditInput in = At(mx, my);
    in.Press(code);
    return in;
}

tEditInput Hold(int code, int mx, int my) {
    tEditInput in = At(mx, my);
    in.held.set(code);
    return in;
}

tEditInput Ctrl(int code, bool shift = false) {
    tEditInput in = Press(code);
    in.ctrl = true;
    in.shift = shift;
    return in;
}

class Session : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vantor_session_XXXXXX";
        root = ::mkdtemp(tmpl);
        fs::create_directories(root / "data");
        Nuvo::SetProgramExecutablePath((root / "vantor").string());
        CGSEdit::ForgetSession();
        for (int n = 1; n <= 2; ++n) {
            CLevel l;
            l.Create(200, 13);
            for (int x = 0; x < 3; ++x) {
                CUnit* u = CreateUnit(3);
                u->startX = 100 * x + 10 * n;
                u->x = 160;
                u->y = 40;
                l.pendingUnits.push_back(u);
            }
            EXPECT_TRUE(l.SaveLevel(n));
        }
        edit = std::make_unique<CGSEdit>();
        edit->Init();
    }
    void TearDown() override {
        edit.reset();
        CGSEdit::ForgetSession();
        Nuvo::SetProgramExecutablePath("");
        fs::remove_all(root);
    }

    std::vector<uint8_t> Bytes() const { return edit->level.FileBytes(); }

    fs::path root;
    std::unique_ptr<CGSEdit> edit;
};

} // namespace

TEST_F(Session, EachEditIsOneUndoStepAndRedoComesBack) {
    const std::vector<uint8_t> clean = Bytes();
    EXPECT_FALSE(edit->Dirty());
    // A stroke over three cells is one step; letting the button go ends it.
    edit->Step(Press(KEY_ADD), 0.01f);
    for (int x = 10; x <= 30; x += 7)
        edit->Step(Hold(KEY_MOUSE_BUTTON_LEFT, x, 30), 0.01f);
    edit->Step(At(30, 30), 0.01f);
    EXPECT_TRUE(edit->Dirty());
    EXPECT_EQ(edit->History().Size(), 1u);
    const std::vector<uint8_t> painted = Bytes();

    edit->Step(Press(KEY_M), 0.01f);
    edit->Step(Press(KEY_MOUSE_BUTTON_LEFT, 150, 50), 0.01f); // placed and selected
    const std::vector<uint8_t> placed = Bytes();
    edit->Step(Press(KEY_UP), 0.01f);
    const std::vector<uint8_t> moved = Bytes();
    edit->Step(Press(KEY_DELETE), 0.01f);
    EXPECT_EQ(edit->History().Size(), 4u);

    edit->Step(Ctrl(KEY_Z), 0.01f);
    EXPECT_EQ(Bytes(), moved);
    ASSERT_NE(edit->selected, nullptr) << "the deleted unit is back and selected";
    edit->Step(Ctrl(KEY_Z), 0.01f);
    EXPECT_EQ(Bytes(), placed);
    edit->Step(Ctrl(KEY_Z), 0.01f);
    EXPECT_EQ(Bytes(), painted);
    edit->Step(Ctrl(KEY_Z), 0.01f);
    EXPECT_EQ(Bytes(), clean);
    EXPECT_FALSE(edit->Dirty()) << "undone to what the file holds";
    edit->Step(Ctrl(KEY_Z), 0.01f); // nothing left
    EXPECT_EQ(Bytes(), clean);

    edit->Step(Ctrl(KEY_Y), 0.01f);
    EXPECT_EQ(Bytes(), painted);
    edit->Step(Ctrl(KEY_Z, true), 0.01f); // Ctrl+Shift+Z redoes too
    EXPECT_EQ(Bytes(), placed);
    // A new edit drops what was undone.
    edit->Step(Press(KEY_MOUSE_BUTTON_LEFT, 120, 60), 0.01f);
    edit->Step(Ctrl(KEY_Y), 0.01f);
    EXPECT_EQ(edit->History().Size(), 3u);
}

TEST_F(Session, PropertyStepsAreUndoneAndTheHistoryHoldsMoreThan256Steps) {
    edit->Step(Press(KEY_M), 0.01f);
    edit->selected = edit->level.pendingUnits.front();
    edit->Step(Press(KEY_SPACE), 0.01f);
    for (int i = 0; i < 300; ++i)
        edit->Step(Press(KEY_G), 0.01f);
    EXPECT_EQ(edit->level.pendingUnits.front()->group, 300);
    for (int i = 0; i < 300; ++i)
        edit->Step(Ctrl(KEY_Z), 0.01f);
    EXPECT_EQ(edit->level.pendingUnits.front()->group, 0);
    EXPECT_FALSE(edit->Dirty());
}

TEST_F(Session, LevelKeysKeepUnsavedWorkPerLevelAndStartANewHistory) {
    edit->Step(Press(KEY_M), 0.01f);
    edit->Step(Press(KEY_MOUSE_BUTTON_LEFT, 150, 50), 0.01f);
    ASSERT_EQ(edit->level.pendingUnits.size(), 4u);
    edit->Step(Press(KEY_RBRACKET), 0.01f);
    EXPECT_EQ(edit->levelNumber, 2);
    EXPECT_EQ(edit->History().Size(), 0u);
    EXPECT_FALSE(edit->Dirty());
    EXPECT_TRUE(fs::exists(CGSEdit::AutosavePath(1))) << "work left behind is autosaved";
    edit->Step(Press(KEY_MINUS), 0.01f);
    EXPECT_EQ(edit->level.pendingUnits.size(), 4u) << "the unsaved unit is still there";
    EXPECT_TRUE(edit->Dirty());
    edit->Step(Press(KEY_F2), 0.01f);
    EXPECT_FALSE(edit->Dirty());
    // The brush starts on the ship, and play brings its own: the save says so.
    EXPECT_EQ(edit->Message(), "SAVED WITH 1 SHIP UNIT");
    EXPECT_FALSE(fs::exists(CGSEdit::AutosavePath(1)));
}

TEST_F(Session, LeavingWithUnsavedWorkKeepsTheSessionForTheNextVisit) {
    edit->Step(Press(KEY_M), 0.01f);
    edit->Step(Press(KEY_RIGHT), 0.5f);
    edit->Step(Press(KEY_MOUSE_BUTTON_LEFT, 150, 50), 0.01f);
    const float scroll = edit->level.scrollX;
    const std::vector<uint8_t> work = Bytes();
    edit->Exit();
    edit = std::make_unique<CGSEdit>();
    edit->Init();
    EXPECT_EQ(Bytes(), work);
    EXPECT_EQ(edit->level.scrollX, scroll);
    EXPECT_EQ(edit->mode, CGSEdit::EDIT_UNITS);
    EXPECT_NE(edit->selected, nullptr);
    EXPECT_TRUE(edit->Dirty());
    edit->Step(Ctrl(KEY_Z), 0.01f); // the history came along
    EXPECT_FALSE(edit->Dirty());

    // Left without unsaved work, the next visit starts afresh.
    edit->Exit();
    edit = std::make_unique<CGSEdit>();
    edit->Init();
    EXPECT_EQ(edit->level.scrollX, 0.0f);
    EXPECT_EQ(edit->mode, CGSEdit::EDIT_TILES);
}

// Records the music the editor asks for.
class MusicHost : public Vantor::IGameHost {
  public:
    std::vector<std::string> music;
    void PlaySound(Vantor::GameSound) override {}
    void PlayMusic(const char* file) override { music.push_back(file); }
    void StopMusic() override { music.push_back("stop"); }
    bool ControlHeld(int) override { return false; }
    bool ControlPressed(int) override { return false; }
    bool ShiftDown() override { return false; }
};

TEST_F(Session, TheMenusTrackComesBackAfterATestPlayButNotAfterAPlainVisit) {
    MusicHost host;
    Vantor::IGameHost* before = GameData().host;
    GameData().host = &host;
    // Left with unsaved work: the menu's track played on, nothing to start again.
    edit->Step(Press(KEY_M), 0.01f);
    edit->Step(Press(KEY_MOUSE_BUTTON_LEFT, 150, 50), 0.01f);
    edit->Exit();
    edit = std::make_unique<CGSEdit>();
    edit->Init();
    EXPECT_TRUE(host.music.empty());
    // F5: play stops the music on its way back; the editor starts the menu's track again, once.
    edit->Step(Press(KEY_F5), 0.01f);
    edit->Exit();
    Vantor::TakeTestPlay();
    edit = std::make_unique<CGSEdit>();
    edit->Init();
    EXPECT_EQ(host.music, std::vector<std::string>{"sounds\\menu.ogg"});
    edit->Exit();
    edit = std::make_unique<CGSEdit>();
    edit->Init();
    EXPECT_EQ(host.music.size(), 1u);
    GameData().host = before;
}

TEST_F(Session, SelectingWithOneAndTwoScrollsToAUnitOffScreen) {
    // Units at world x 170, 270 and 370 (start 10, 110, 210 plus the stored 160).
    edit->Step(Press(KEY_M), 0.01f);
    edit->level.scrollX = 150.0f;
    edit->selected = edit->level.pendingUnits.front();
    edit->Step(Press(KEY_1), 0.01f); // 270 is on screen: the view stays
    EXPECT_EQ(static_cast<int>(edit->level.scrollX), 150);
    edit->Step(Press(KEY_1), 0.01f); // 370 is not: it comes to the middle
    EXPECT_EQ(static_cast<int>(edit->level.scrollX), 370 - 80);
    edit->Step(Press(KEY_1), 0.01f); // wraps to the first, at 170
    EXPECT_EQ(static_cast<int>(edit->level.scrollX), 170 - 80);
    edit->Step(Press(KEY_2), 0.01f); // back to the last
    EXPECT_EQ(static_cast<int>(edit->level.scrollX), 370 - 80);
}

TEST(UnitNames, OneTableNamesEveryTypeCode) {
    EXPECT_EQ(Vantor::UnitClassName(9), "CEBird");
    EXPECT_EQ(Vantor::UnitShortName(12), "TURRET");
    EXPECT_EQ(Vantor::UnitClassName(15), "15");
    EXPECT_EQ(Vantor::UnitShortName(25), "NONE");
    EXPECT_EQ(Vantor::UnitTypeByClassName("CSaveSpot"), 17);
    EXPECT_EQ(Vantor::UnitTypeByClassName("CNothing"), -1);
    // Every class name is the one the factory's unit reports, and only ship, shots and
    // explosions are no level units.
    for (int type = 0; type < Vantor::kUnitTypeCount; ++type) {
        CUnit* u = CreateUnit(type);
        const Vantor::tUnitTypeInfo* info = Vantor::UnitTypeInfo(type);
        ASSERT_EQ(u == nullptr, info == nullptr) << type;
        if (u == nullptr) continue;
        EXPECT_EQ(u->type, type);
        EXPECT_EQ(Vantor::UnitTypeByClassName(info->className), type);
        const bool notInLevels = type == 0 || type == 1 || type == 2 || type == 4;
        EXPECT_EQ(info->levelUnit, !notInLevels) << type;
        delete u;
    }
}
