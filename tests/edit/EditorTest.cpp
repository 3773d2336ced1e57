// The level editor's rules, driven through CGSEdit::Step with hand-made input: painting and
// picking tiles, placing, selecting, duplicating, moving and deleting units, stepping their fields,
// changing the level number, saving (also when the save fails) and reloading, and what it draws.

#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "framework/ProgramPath.h"
#include "game/GSEdit.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Unit.h"
#include "input/KeyCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Strata;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

tEditInput Mouse(int mx, int my) {
    tEditInput in;
    in.mouseX = mx;
    in.mouseY = my;
    return in;
}

tEditInput Press(int code, int mx = 0, int my = 0) {
    tEditInput in = Mouse(mx, my);
    in.Press(code);
    return in;
}

tEditInput Hold(int code, int mx = 0, int my = 0) {
    tEditInput in = Mouse(mx, my);
    in.held.set(code);
    return in;
}

// An editor whose program folder is a temporary folder with a data folder of level files.
class Editor : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vantor_edit_XXXXXX";
        root = ::mkdtemp(tmpl);
        fs::create_directories(root / "data");
        Nuvo::SetProgramExecutablePath((root / "vantor").string());
        CGSEdit::ForgetSession();
    }
    void TearDown() override {
        CGSEdit::ForgetSession();
        Nuvo::SetProgramExecutablePath("");
        fs::remove_all(root);
    }

    fs::path LevelFile(int n) const { return root / "data" / ("level" + std::to_string(n) + ".dat"); }

    // Writes a level file of the given size with one marked cell and the given units.
    void WriteLevel(int n, int w, int h, int markX, int markY, int markTile,
                    const std::vector<CUnit*>& units) {
        CLevel l;
        l.Create(w, h);
        l.SetTile(markX, markY, markTile);
        for (CUnit* u : units)
            l.pendingUnits.push_back(u);
        ASSERT_TRUE(l.SaveLevel(n));
    }

    static CUnit* Unit(int type, int startX, float x, float y) {
        CUnit* u = CreateUnit(type);
        u->startX = startX;
        u->x = x;
        u->y = y;
        return u;
    }

    // Steps the editor into unit mode (from tile mode).
    void ToUnits() {
        edit.Step(Press(KEY_M), 0.01f);
        ASSERT_EQ(edit.mode, CGSEdit::EDIT_UNITS);
    }

    fs::path root;
    CGSEdit edit;
};

} // namespace

TEST_F(Editor, RegisteredAndStartsOnLevelOneInTileMode) {
    EXPECT_TRUE(Nuvo::Gamebase::CloneFactory::Instance().IsRegistered("GSEdit"));
    WriteLevel(1, 40, 13, 3, 4, 9, {Unit(3, 50, 160, 20), Unit(3, 10, 160, 30)});
    edit.Init();
    EXPECT_EQ(edit.levelNumber, 1);
    EXPECT_EQ(edit.mode, CGSEdit::EDIT_TILES);
    EXPECT_EQ(edit.tileBrush, 0);
    EXPECT_EQ(edit.brushType, 0);
    ASSERT_NE(edit.brushUnit, nullptr);
    EXPECT_EQ(edit.brushUnit->type, 0);
    EXPECT_EQ(edit.selected, nullptr);
    EXPECT_EQ(edit.level.width, 40);
    EXPECT_EQ(edit.level.GetTile(3, 4), 9);
    ASSERT_EQ(edit.level.pendingUnits.size(), 2u);
    EXPECT_EQ(edit.level.pendingUnits.front()->startX, 10); // sorted by start
    EXPECT_TRUE(edit.level.units.empty());
    EXPECT_EQ(edit.level.scrollX, 0.0f);
}

TEST_F(Editor, ModesSwitchOnlyBetweenNeighbours) {
    edit.Step(Press(KEY_SPACE), 0.01f); // nothing in tile mode
    EXPECT_EQ(edit.mode, CGSEdit::EDIT_TILES);
    edit.Step(Press(KEY_M), 0.01f);
    EXPECT_EQ(edit.mode, CGSEdit::EDIT_UNITS);
    edit.Step(Press(KEY_SPACE), 0.01f);
    EXPECT_EQ(edit.mode, CGSEdit::EDIT_PROPERTIES);
    edit.Step(Press(KEY_M), 0.01f); // nothing in property mode
    EXPECT_EQ(edit.mode, CGSEdit::EDIT_PROPERTIES);
    edit.Step(Press(KEY_SPACE), 0.01f);
    EXPECT_EQ(edit.mode, CGSEdit::EDIT_UNITS);
    edit.Step(Press(KEY_M), 0.01f);
    EXPECT_EQ(edit.mode, CGSEdit::EDIT_TILES);
}

TEST_F(Editor, HeldLeftButtonPaintsALineAndRightButtonPicks) {
    edit.level.Create(60, 13);
    edit.level.scrollX = 14.6f; // whole part 14: two columns scrolled
    edit.Step(Press(KEY_ADD), 0.01f);
    edit.Step(Press(KEY_ADD), 0.01f);
    ASSERT_EQ(edit.tileBrush, 2);
    for (int mx = 10; mx <= 30; mx += 5)
        edit.Step(Hold(KEY_MOUSE_BUTTON_LEFT, mx, 20), 0.01f);
    for (int cx = 3; cx <= 6; ++cx)
        EXPECT_EQ(edit.level.GetTile(cx, 2), 2) << cx; // (14 + 10) / 7 = 3 ... (14 + 30) / 7 = 6
    EXPECT_EQ(edit.level.GetTile(2, 2), 0);
    EXPECT_EQ(edit.level.GetTile(7, 2), 0);
    EXPECT_EQ(edit.level.GetTile(3, 3), 0);

    // Without the button nothing is painted.
    edit.Step(Mouse(60, 60), 0.01f);
    EXPECT_EQ(edit.level.GetTile(10, 8), 0);

    edit.level.SetTile(10, 8, 77);
    edit.Step(Hold(KEY_MOUSE_BUTTON_RIGHT, 60, 60), 0.01f); // (14 + 60) / 7 = 10, 60 / 7 = 8
    EXPECT_EQ(edit.tileBrush, 77);
}

TEST_F(Editor, TheHelpLineMovesToTheBottomRowWhileTheMouseIsOnTheTopRow) {
    edit.level.Create(60, 13);
    ASSERT_TRUE(edit.HelpLineShown());
    edit.Step(Mouse(50, 30), 0.01f);
    EXPECT_EQ(edit.HelpLineY(), 0);
    edit.Step(Press(KEY_ADD), 0.01f);
    edit.Step(Hold(KEY_MOUSE_BUTTON_LEFT, 50, 3), 0.01f); // the top row, under the line's usual place
    EXPECT_EQ(edit.HelpLineY(), 91 - 7);
    EXPECT_EQ(edit.level.GetTile(50 / 7, 0), 1);
    edit.Step(Mouse(50, 7), 0.01f);
    EXPECT_EQ(edit.HelpLineY(), 0);
}

TEST_F(Editor, TileBrushWrapsAndStaysAValidTile) {
    edit.level.Create(30, 13);
    edit.Step(Press(KEY_SUBTRACT), 0.01f);
    EXPECT_EQ(edit.tileBrush, 131);
    edit.Step(Press(KEY_ADD), 0.01f);
    EXPECT_EQ(edit.tileBrush, 0);

    // A cell of a damaged file that names no tile is not picked.
    edit.level.SetTile(1, 1, 500);
    edit.tileBrush = 5;
    edit.Step(Hold(KEY_MOUSE_BUTTON_RIGHT, 8, 8), 0.01f);
    EXPECT_EQ(edit.tileBrush, 5);

    // A mouse dragged off the page paints nothing (not the first row or column).
    edit.Step(Hold(KEY_MOUSE_BUTTON_LEFT, 8, -3), 0.01f);
    edit.Step(Hold(KEY_MOUSE_BUTTON_LEFT, -3, 8), 0.01f);
    edit.Step(Hold(KEY_MOUSE_BUTTON_LEFT, 170, 8), 0.01f);
    edit.Step(Hold(KEY_MOUSE_BUTTON_LEFT, 8, 95), 0.01f);
    EXPECT_EQ(edit.level.GetTile(1, 0), 0);
    EXPECT_EQ(edit.level.GetTile(0, 1), 0);
    EXPECT_EQ(edit.level.GetTile(24, 1), 0);
    EXPECT_EQ(edit.level.GetTile(1, 13), 0);
}

TEST_F(Editor, ClickOnEmptySpacePlacesTheBrushUnitAtTheViewsRightEdge) {
    edit.level.Create(100, 13);
    ToUnits();
    edit.level.scrollX = 300.0f;
    edit.Step(Press(KEY_MOUSE_BUTTON_LEFT, 100, 40), 0.01f);
    ASSERT_EQ(edit.level.pendingUnits.size(), 1u);
    CUnit* u = edit.level.pendingUnits.front();
    EXPECT_EQ(edit.selected, u);
    EXPECT_EQ(u->type, 0);
    EXPECT_EQ(u->startX, 240);
    EXPECT_EQ(u->x, 160.0f);
    EXPECT_EQ(u->y, 40.0f);
}

TEST_F(Editor, NewUnitKeepsTheFactoryDefaults) {
    edit.level.Create(100, 13);
    ToUnits();
    edit.SetBrushType(8); // asteroid: Init would make it small with 5 hp
    edit.Step(Press(KEY_MOUSE_BUTTON_LEFT, 50, 40), 0.01f);
    ASSERT_NE(edit.selected, nullptr);
    EXPECT_EQ(edit.selected->hp, 50);
}

TEST_F(Editor, BrushTypeCyclesThroughAllCodesAndCodesWithoutUnitPlaceNothing) {
    edit.level.Create(100, 13);
    ToUnits();
    edit.Step(Press(KEY_SUBTRACT), 0.01f);
    EXPECT_EQ(edit.brushType, 24);
    ASSERT_NE(edit.brushUnit, nullptr);
    EXPECT_EQ(edit.brushUnit->type, 24);
    edit.Step(Press(KEY_ADD), 0.01f);
    EXPECT_EQ(edit.brushType, 0);
    for (int t = 1; t <= 14; ++t)
        edit.Step(Press(KEY_ADD), 0.01f);
    EXPECT_EQ(edit.brushType, 14);
    EXPECT_EQ(edit.brushUnit, nullptr);
    edit.Step(Press(KEY_MOUSE_BUTTON_LEFT, 50, 40), 0.01f);
    EXPECT_TRUE(edit.level.pendingUnits.empty());
    EXPECT_EQ(edit.selected, nullptr);
}

TEST_F(Editor, ClickSelectsTheFirstUnitUnderTheMouseAndRightClickDeselects) {
    edit.level.Create(100, 13);
    // The enemy's box (1, 1, 11, 11) at (20, 40) is (16, 36)-(26, 46), right and bottom exclusive;
    // with startX 100 and the view at 100 it lies at the same page pixels.
    CUnit* a = Unit(3, 100, 20, 40);
    CUnit* b = Unit(3, 100, 20, 40);
    edit.level.pendingUnits = {a, b};
    edit.level.scrollX = 100.5f;
    ToUnits();
    struct Case {
        int mx, my;
        CUnit* expected;
    } const cases[] = {
        {16, 36, a},       // left and top edges belong to the box
        {25, 45, a},       // last pixel inside
        {26, 40, nullptr}, // the right edge is outside: a new unit is placed there instead
    };
    for (const Case& c : cases) {
        edit.Step(Press(KEY_MOUSE_BUTTON_LEFT, c.mx, c.my), 0.01f);
        if (c.expected != nullptr) {
            EXPECT_EQ(edit.selected, c.expected) << c.mx << "," << c.my;
        } else {
            EXPECT_NE(edit.selected, a);
            EXPECT_NE(edit.selected, b);
        }
    }
    EXPECT_EQ(edit.level.pendingUnits.size(), 3u);
    edit.Step(Press(KEY_MOUSE_BUTTON_RIGHT, 50, 50), 0.01f);
    EXPECT_EQ(edit.selected, nullptr);
}

TEST_F(Editor, CtrlClickLeavesTheUnitAndSelectsACopyOnTopThatArrowsSeparate) {
    edit.level.Create(100, 13);
    CUnit* a = Unit(8, 30, 160, 40);
    a->group = 3;
    a->hp = 7;
    a->extra4 = 1;
    a->pickup = 2;
    a->flags = 4;
    a->Init();
    edit.level.pendingUnits = {a};
    ToUnits();
    edit.level.scrollX = 160.0f;
    tEditInput click = Press(KEY_MOUSE_BUTTON_LEFT, 30, 40); // world x 190 = startX 30 + x 160
    click.ctrl = true;
    edit.Step(click, 0.01f);
    ASSERT_EQ(edit.level.pendingUnits.size(), 2u);
    CUnit* copy = edit.selected;
    ASSERT_NE(copy, a);
    EXPECT_EQ(copy, edit.level.pendingUnits.back());
    EXPECT_EQ(copy->type, 8);
    EXPECT_EQ(copy->x, a->x);
    EXPECT_EQ(copy->y, a->y);
    EXPECT_EQ(copy->startX, 30);
    EXPECT_EQ(copy->group, 3);
    EXPECT_EQ(copy->extra4, 1);
    EXPECT_EQ(copy->pickup, 2);
    EXPECT_EQ(copy->flags, 4u);
    EXPECT_EQ(copy->sprite, 20); // its Init ran: a big asteroid

    edit.Step(Press(KEY_RIGHT), 0.01f);
    edit.Step(Press(KEY_DOWN), 0.01f);
    EXPECT_EQ(copy->startX, 31);
    EXPECT_EQ(copy->y, 41.0f);
    EXPECT_EQ(a->startX, 30);
    EXPECT_EQ(a->y, 40.0f);

    // Ctrl with an arrow copies first and moves the copy.
    tEditInput up = Press(KEY_UP);
    up.ctrl = true;
    edit.Step(up, 0.01f);
    ASSERT_EQ(edit.level.pendingUnits.size(), 3u);
    EXPECT_NE(edit.selected, copy);
    EXPECT_EQ(edit.selected->y, 40.0f);
    EXPECT_EQ(copy->y, 41.0f);
}

TEST_F(Editor, ArrowsMoveTheSelectedUnitOncePerPressAndKeepTheListSorted) {
    edit.level.Create(100, 13);
    CUnit* a = Unit(3, 10, 160, 40);
    CUnit* b = Unit(3, 11, 160, 50);
    edit.level.pendingUnits = {a, b};
    ToUnits();
    edit.selected = b;
    edit.Step(Press(KEY_LEFT), 0.5f);
    edit.Step(Hold(KEY_LEFT), 0.5f); // still held: no further move, and no scrolling either
    edit.Step(Press(KEY_LEFT), 0.5f);
    EXPECT_EQ(b->startX, 9);
    EXPECT_EQ(edit.level.pendingUnits.front(), b);
    EXPECT_EQ(edit.level.scrollX, 0.0f);
    edit.Step(Press(KEY_DOWN), 0.01f);
    edit.Step(Press(KEY_UP), 0.01f);
    edit.Step(Press(KEY_UP), 0.01f);
    EXPECT_EQ(b->y, 49.0f);
}

TEST_F(Editor, ArrowsScrollTheViewWithinTheMap) {
    edit.level.Create(40, 13); // 280 pixels: the view stops at 120
    edit.Step(Hold(KEY_RIGHT), 0.25f);
    EXPECT_FLOAT_EQ(edit.level.scrollX, 50.0f);
    edit.Step(Hold(KEY_RIGHT), 1.0f);
    EXPECT_FLOAT_EQ(edit.level.scrollX, 120.0f);
    edit.Step(Hold(KEY_LEFT), 0.1f);
    EXPECT_FLOAT_EQ(edit.level.scrollX, 100.0f);
    edit.Step(Hold(KEY_LEFT), 1.0f);
    EXPECT_FLOAT_EQ(edit.level.scrollX, 0.0f);

    // In unit mode without a selection the arrows scroll too.
    ToUnits();
    edit.Step(Hold(KEY_RIGHT), 0.1f);
    EXPECT_FLOAT_EQ(edit.level.scrollX, 20.0f);

    // A map narrower than the page does not scroll.
    edit.level.Create(10, 13);
    edit.level.scrollX = 0.0f;
    edit.Step(Hold(KEY_RIGHT), 0.1f);
    EXPECT_FLOAT_EQ(edit.level.scrollX, 0.0f);
}

TEST_F(Editor, DeleteRemovesTheSelectedUnit) {
    edit.level.Create(100, 13);
    CUnit* a = Unit(3, 10, 160, 40);
    CUnit* b = Unit(3, 20, 160, 40);
    edit.level.pendingUnits = {a, b};
    edit.selected = a;
    edit.Step(Press(KEY_DELETE), 0.01f); // tile mode: nothing
    EXPECT_EQ(edit.level.pendingUnits.size(), 2u);
    ToUnits();
    edit.selected = a;
    edit.Step(Press(KEY_DELETE), 0.01f);
    EXPECT_EQ(edit.selected, nullptr);
    ASSERT_EQ(edit.level.pendingUnits.size(), 1u);
    EXPECT_EQ(edit.level.pendingUnits.front(), b);
    edit.Step(Press(KEY_DELETE), 0.01f); // nothing selected: nothing happens
    EXPECT_EQ(edit.level.pendingUnits.size(), 1u);
}

TEST_F(Editor, OneAndTwoWalkThroughTheUnitsWithWrap) {
    edit.level.Create(100, 13);
    CUnit* a = Unit(3, 10, 160, 40);
    CUnit* b = Unit(3, 20, 160, 40);
    CUnit* c = Unit(3, 30, 160, 40);
    edit.level.pendingUnits = {a, b, c};
    ToUnits();
    edit.selected = b;
    edit.Step(Press(KEY_1), 0.01f);
    EXPECT_EQ(edit.selected, c);
    edit.Step(Press(KEY_1), 0.01f);
    EXPECT_EQ(edit.selected, a);
    edit.Step(Press(KEY_2), 0.01f);
    EXPECT_EQ(edit.selected, c);
    edit.Step(Press(KEY_SPACE), 0.01f); // property mode walks too
    edit.Step(Press(KEY_2), 0.01f);
    EXPECT_EQ(edit.selected, b);
}

TEST_F(Editor, PropertyKeysStepTheirFieldsAndShiftStepsDown) {
    edit.level.Create(100, 13);
    CUnit* u = Unit(3, 10, 160, 40);
    edit.level.pendingUnits = {u};
    ToUnits();
    edit.selected = u;
    edit.Step(Press(KEY_SPACE), 0.01f);
    struct Case {
        int key;
        int32_t CUnit::*field;
    } const cases[] = {
        {KEY_G, &CUnit::group},  {KEY_S, &CUnit::startX}, {KEY_H, &CUnit::hp},     {KEY_E, &CUnit::extra1},
        {KEY_D, &CUnit::extra2}, {KEY_C, &CUnit::extra3}, {KEY_V, &CUnit::extra4}, {KEY_P, &CUnit::pickup},
    };
    for (const Case& c : cases) {
        const int32_t before = u->*c.field;
        edit.Step(Press(c.key), 0.01f);
        edit.Step(Press(c.key), 0.01f);
        EXPECT_EQ(u->*c.field, before + 2) << c.key;
        tEditInput down = Press(c.key);
        down.shift = true;
        edit.Step(down, 0.01f);
        EXPECT_EQ(u->*c.field, before + 1) << c.key;
    }

    // FLAGS 00000001, then FLAGS 00000000, and below that it wraps like the file's word.
    edit.Step(Press(KEY_F), 0.01f);
    EXPECT_EQ(u->flags, 1u);
    tEditInput shiftF = Press(KEY_F);
    shiftF.shift = true;
    edit.Step(shiftF, 0.01f);
    EXPECT_EQ(u->flags, 0u);
    edit.Step(shiftF, 0.01f);
    EXPECT_EQ(u->flags, 0xFFFFFFFFu);

    // In unit mode the same keys change nothing.
    edit.Step(Press(KEY_SPACE), 0.01f);
    const int32_t group = u->group;
    edit.Step(Press(KEY_G), 0.01f);
    EXPECT_EQ(u->group, group);
}

TEST_F(Editor, ParameterChangeRerunsInitButKeepsThePosition) {
    edit.level.Create(100, 13);
    CUnit* rock = Unit(8, 10, 160, 40);
    rock->Init();
    ASSERT_EQ(rock->sprite, 14);
    CUnit* bird = Unit(9, 20, 160, 50);
    bird->extra1 = 4; // this kind of bird moves itself up in Init
    edit.level.pendingUnits = {rock, bird};
    ToUnits();
    edit.selected = rock;
    edit.Step(Press(KEY_SPACE), 0.01f);
    edit.Step(Press(KEY_V), 0.01f); // extra4 1: a big asteroid
    EXPECT_EQ(rock->sprite, 20);
    EXPECT_EQ(rock->hp, 20);
    edit.Step(Press(KEY_H), 0.01f); // hp alone: no Init
    EXPECT_EQ(rock->hp, 21);

    edit.selected = bird;
    for (int i = 0; i < 3; ++i)
        edit.Step(Press(KEY_D), 0.01f);
    EXPECT_EQ(bird->extra2, 3);
    EXPECT_EQ(bird->sprite, 63);
    EXPECT_EQ(bird->y, 50.0f);
    EXPECT_EQ(bird->x, 160.0f);
}

TEST_F(Editor, LevelNumberChangesLoadOtherFilesAndANewNumberStartsFromTheCurrentMap) {
    WriteLevel(1, 40, 13, 1, 1, 5, {Unit(3, 10, 160, 20)});
    WriteLevel(2, 50, 13, 2, 2, 6, {Unit(3, 10, 160, 20), Unit(3, 20, 160, 20)});
    edit.Init();
    edit.Step(Press(KEY_MINUS), 0.01f); // not below 1
    EXPECT_EQ(edit.levelNumber, 1);
    ToUnits();
    edit.selected = edit.level.pendingUnits.front();
    edit.Step(Press(KEY_RBRACKET), 0.01f);
    EXPECT_EQ(edit.levelNumber, 2);
    EXPECT_EQ(edit.selected, nullptr);
    EXPECT_EQ(edit.level.width, 50);
    EXPECT_EQ(edit.level.pendingUnits.size(), 2u);

    // Level 3 has no file: the map of level 2 stays, without units; F2 writes it as level 3.
    edit.Step(Press(KEY_RBRACKET), 0.01f);
    EXPECT_EQ(edit.levelNumber, 3);
    EXPECT_EQ(edit.level.width, 50);
    EXPECT_EQ(edit.level.GetTile(2, 2), 6);
    EXPECT_TRUE(edit.level.pendingUnits.empty());
    edit.Step(Press(KEY_F2), 0.01f);
    CLevel check;
    check.LoadLevel(3);
    EXPECT_EQ(check.width, 50);
    EXPECT_EQ(check.GetTile(2, 2), 6);
    EXPECT_TRUE(check.pendingUnits.empty());

    edit.Step(Press(KEY_MINUS), 0.01f);
    EXPECT_EQ(edit.levelNumber, 2);
    EXPECT_EQ(edit.level.pendingUnits.size(), 2u);
}

TEST_F(Editor, SaveAndLoadRoundTripKeepsEveryEdit) {
    WriteLevel(1, 40, 13, 1, 1, 5, {Unit(3, 10, 160, 20)});
    const std::string original = ReadBytes(LevelFile(1));
    edit.Init();
    edit.Step(Press(KEY_F2), 0.01f); // an untouched level is written byte for byte as it was
    EXPECT_EQ(ReadBytes(LevelFile(1)), original);

    edit.Step(Press(KEY_ADD), 0.01f);
    edit.Step(Hold(KEY_MOUSE_BUTTON_LEFT, 20, 30), 0.01f); // cell (2, 4) becomes 1
    ToUnits();
    edit.Step(Press(KEY_MOUSE_BUTTON_LEFT, 100, 60), 0.01f);
    edit.Step(Press(KEY_SPACE), 0.01f);
    edit.Step(Press(KEY_G), 0.01f);
    edit.Step(Press(KEY_F), 0.01f);
    edit.Step(Press(KEY_F2), 0.01f);
    EXPECT_EQ(edit.Message(), "SAVED WITH 1 SHIP UNIT"); // the brush starts on the ship

    CLevel check;
    check.LoadLevel(1);
    EXPECT_EQ(check.GetTile(2, 4), 1);
    EXPECT_EQ(check.GetTile(1, 1), 5);
    ASSERT_EQ(check.pendingUnits.size(), 2u);
    const CUnit* placed = check.pendingUnits.back(); // startX -60 sorts last (compared unsigned)
    EXPECT_EQ(placed->startX, -60);
    EXPECT_EQ(placed->type, 0);
    EXPECT_EQ(placed->x, 160.0f);
    EXPECT_EQ(placed->y, 60.0f);
    EXPECT_EQ(placed->group, 1);
    EXPECT_EQ(placed->flags, 1u);
}

TEST_F(Editor, LoadAndSaveKeepUnitsThatAdjustThemselvesInInit) {
    // Birds of kinds 3 and 4 set or shift their height in Init, most units fix their hp there and
    // the tooth its flags: none of that may reach the file through a load and save.
    CUnit* diver = Unit(9, 10, 160, 50);
    diver->extra1 = 4;
    CUnit* builder = Unit(9, 20, 160, 40);
    builder->extra1 = 3;
    CUnit* tooth = Unit(CUnit::TYPE_ETOOTH, 30, 160, 30);
    tooth->hp = 7;
    tooth->flags = 0;
    WriteLevel(1, 40, 13, 1, 1, 5, {diver, builder, tooth});
    const std::string original = ReadBytes(LevelFile(1));
    edit.Init();
    for (int save = 0; save < 2; ++save) {
        edit.Step(Press(KEY_F2), 0.01f);
        ASSERT_EQ(edit.Message(), "SAVED");
        EXPECT_EQ(ReadBytes(LevelFile(1)), original) << "after save " << save + 1;
        edit.Step(Press(KEY_F4), 0.01f); // reload what was written
    }
    ASSERT_EQ(edit.level.pendingUnits.size(), 3u);
    EXPECT_EQ(edit.level.pendingUnits.front()->y, 50.0f);
    EXPECT_EQ(edit.level.pendingUnits.front()->sprite, 63); // the look still follows Init

    // The game itself still applies Init's values.
    CLevel game;
    game.LoadLevel(1);
    EXPECT_EQ(game.pendingUnits.front()->y, 30.0f);
}

TEST_F(Editor, ReloadDropsUnsavedUnitChanges) {
    WriteLevel(1, 40, 13, 1, 1, 5, {Unit(3, 10, 160, 20)});
    edit.Init();
    ToUnits();
    edit.Step(Press(KEY_MOUSE_BUTTON_LEFT, 100, 60), 0.01f);
    ASSERT_EQ(edit.level.pendingUnits.size(), 2u);
    edit.Step(Press(KEY_F4), 0.01f);
    EXPECT_EQ(edit.selected, nullptr);
    EXPECT_EQ(edit.level.pendingUnits.size(), 1u);
}

TEST_F(Editor, FailedSaveIsShownAndKeepsWhatWasThere) {
    // The level's name is taken by a folder with a file in it: the new file cannot replace it.
    fs::create_directories(LevelFile(1));
    { std::ofstream(LevelFile(1) / "keep.txt") << "precious"; }
    edit.level.Create(30, 13);
    edit.Step(Press(KEY_F2), 0.01f);
    EXPECT_EQ(edit.Message(), "SAVE FAILED");
    EXPECT_EQ(ReadBytes(LevelFile(1) / "keep.txt"), "precious");
    for (const auto& entry : fs::directory_iterator(root / "data"))
        EXPECT_EQ(entry.path().filename(), "level1.dat") << "no temporary file is left behind";

    // A folder that cannot be created at all fails the same way.
    fs::remove_all(root / "data");
    std::ofstream(root / "data") << "not a folder";
    edit.Step(Press(KEY_F2), 0.01f);
    EXPECT_EQ(edit.Message(), "SAVE FAILED");
    EXPECT_EQ(ReadBytes(root / "data"), "not a folder");

    // The notice goes after a while, and at once with a save that works.
    edit.Step(Mouse(0, 0), 2.0f);
    EXPECT_EQ(edit.Message(), "SAVE FAILED");
    edit.Step(Mouse(0, 0), 1.5f);
    EXPECT_TRUE(edit.Message().empty());
    edit.Step(Press(KEY_F2), 0.01f);
    EXPECT_EQ(edit.Message(), "SAVE FAILED");
    fs::remove(root / "data");
    fs::create_directories(root / "data");
    edit.Step(Press(KEY_F2), 0.01f);
    EXPECT_EQ(edit.Message(), "SAVED");
    EXPECT_TRUE(fs::is_regular_file(LevelFile(1)));
}

TEST_F(Editor, CloneCopiesTheStateAndSharesTheUnits) {
    edit.level.Create(40, 13);
    CUnit* a = Unit(3, 10, 160, 40);
    edit.level.pendingUnits = {a};
    edit.mode = CGSEdit::EDIT_UNITS;
    edit.selected = a;
    edit.tileBrush = 17;
    edit.levelNumber = 4;
    edit.SetBrushType(9);
    {
        std::unique_ptr<Nuvo::Gamebase::IGameState> copy(edit.Clone());
        auto* c = dynamic_cast<CGSEdit*>(copy.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name, "GSEdit");
        EXPECT_EQ(c->mode, CGSEdit::EDIT_UNITS);
        EXPECT_EQ(c->tileBrush, 17);
        EXPECT_EQ(c->levelNumber, 4);
        EXPECT_EQ(c->brushType, 9);
        ASSERT_NE(c->brushUnit, nullptr);
        EXPECT_NE(c->brushUnit, edit.brushUnit);
        EXPECT_EQ(c->selected, a);
        EXPECT_EQ(c->level.pendingUnits.front(), a);
    }
    // The copy is gone; the units are still the original's.
    EXPECT_EQ(edit.level.pendingUnits.front()->startX, 10);
}

namespace {

Nuvo::Graphic::Image Solid(int w, int h, uint32_t native) {
    Nuvo::Graphic::Image image(w, h, 16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.PutPixel(x, y, native);
    return image;
}

int CountPixels(Nuvo::Graphic::GFXPage& page, uint32_t value) {
    int n = 0;
    for (int y = 0; y < page.GetHeight(); ++y)
        for (int x = 0; x < page.GetWidth(); ++x)
            n += page.GetPixel(x, y) == value;
    return n;
}

} // namespace

TEST_F(Editor, DrawsUnitsAtTheirStartAndOutlinesTheSelection) {
    constexpr uint32_t kGreen = 0x07E0;
    GameData().sections[3] = Solid(5, 5, kGreen);
    Nuvo::Graphic::MemoryPage page(160, 100, 16);
    edit.level.Create(40, 13);
    CUnit* u = CreateUnit(3);
    u->sprite = 3;
    u->startX = 50;
    u->x = 30; // shown centred at world 80, page 80 - 20 = 60
    u->y = 40;
    edit.level.pendingUnits = {u};
    edit.level.scrollX = 20.0f;
    edit.mode = CGSEdit::EDIT_UNITS;
    edit.SetBrushType(14); // no preview
    edit.Render(page);
    EXPECT_EQ(page.GetPixel(60, 40), kGreen);
    EXPECT_EQ(page.GetPixel(58, 38), kGreen);
    EXPECT_EQ(page.GetPixel(63, 40), 0u);
    EXPECT_EQ(u->x, 30.0f); // the stored value is back

    edit.selected = u;
    page.Box(0, 0, 159, 99, 0);
    edit.Render(page);
    const uint32_t magenta = page.MapColor(0xFFFF00FF);
    const tHitBox box = u->GetHitBox(); // at the stored x, moved by startX - scroll
    EXPECT_EQ(page.GetPixel(box.left + 50 - 20, box.top), magenta);
    EXPECT_EQ(page.GetPixel(box.left + 50 - 20, 40), magenta);
    EXPECT_EQ(page.GetPixel(60, 40), kGreen);

    // Property mode shows only the fields (drawn with the application's font): no level, no units.
    edit.mode = CGSEdit::EDIT_PROPERTIES;
    page.Box(0, 0, 159, 99, 0);
    edit.Render(page);
    EXPECT_EQ(CountPixels(page, kGreen), 0);
    EXPECT_EQ(CountPixels(page, magenta), 0);
    GameData().sections[3] = Nuvo::Graphic::Image();
}

TEST_F(Editor, EveryUnitTypeCanBePlacedDrawnDuplicatedAndSaved) {
    Nuvo::Graphic::MemoryPage page(160, 100, 16);
    edit.level.Create(60, 13);
    ToUnits();
    for (int t = 0; t < CGSEdit::kUnitTypes; ++t) {
        edit.SetBrushType(t);
        edit.level.scrollX = static_cast<float>(100 * t); // far from the units placed before
        edit.Step(Press(KEY_MOUSE_BUTTON_LEFT, 80, 45), 0.01f);
        edit.Render(page);
        if (edit.selected == nullptr) continue;
        tEditInput up = Press(KEY_UP);
        up.ctrl = true;
        edit.Step(up, 0.01f);
        edit.Step(Press(KEY_SPACE), 0.01f);
        edit.Step(Press(KEY_E), 0.01f);
        edit.Render(page);
        edit.Step(Press(KEY_SPACE), 0.01f);
        edit.Render(page);
    }
    EXPECT_EQ(edit.level.pendingUnits.size(), 2u * 22u);
    edit.Step(Press(KEY_F2), 0.01f);
    EXPECT_EQ(edit.Message(), "SAVED WITH 2 SHIP UNIT");
    CLevel check;
    check.LoadLevel(1);
    EXPECT_EQ(check.pendingUnits.size(), 44u);
}

TEST_F(Editor, ReadOnlyLevelIsAFailedSaveAndALinkedLevelStaysLinked) {
    WriteLevel(1, 40, 13, 1, 1, 5, {});
    const std::string old = ReadBytes(LevelFile(1));
    fs::permissions(LevelFile(1), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    edit.Init();
    edit.level.Create(30, 13);
    edit.Step(Press(KEY_F2), 0.01f);
    EXPECT_EQ(edit.Message(), "SAVE FAILED");
    EXPECT_EQ(ReadBytes(LevelFile(1)), old);
    EXPECT_EQ(fs::status(LevelFile(1)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const auto& entry : fs::directory_iterator(root / "data"))
        EXPECT_EQ(entry.path().filename(), "level1.dat") << "no temporary file is left behind";

    // A level that is a link to a file elsewhere: the file is replaced, the link stays a link.
    fs::permissions(LevelFile(1), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(root / "elsewhere");
    fs::rename(LevelFile(1), root / "elsewhere" / "mine.dat");
    fs::create_symlink(root / "elsewhere" / "mine.dat", LevelFile(1));
    edit.Step(Press(KEY_F2), 0.01f);
    EXPECT_EQ(edit.Message(), "SAVED");
    EXPECT_TRUE(fs::is_symlink(LevelFile(1)));
    EXPECT_NE(ReadBytes(root / "elsewhere" / "mine.dat"), old);
    EXPECT_EQ(fs::status(root / "elsewhere" / "mine.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write); // the file keeps its mode
}

// A unit stored far off the map (a damaged file) can be selected and drawn: its outline is clipped
// to the page rather than stepped through billions of pixels, and nothing overflows.
TEST_F(Editor, FarUnitInTheFileIsSelectedAndDrawnAtOnce) {
    Nuvo::Graphic::MemoryPage page(160, 100, 16);
    WriteLevel(1, 40, 13, 0, 0, 2,
               {Unit(3, 0, 80, -3e9f), Unit(3, 2147483000, 3e38f, 50), Unit(3, -2147483000, -3e38f, 3e9f)});
    edit.Init();
    ToUnits();
    ASSERT_EQ(edit.level.pendingUnits.size(), 3u);
    for (CUnit* u : edit.level.pendingUnits) {
        edit.selected = u;
        edit.Render(page);
    }
}
