/*
 * Creates the menu, options and end screens without a window, steps them by hand through Init,
 * Update and, for the menu, Render, and compares their public fields. Time enters only as the
 * float passed to Update, so the expected scroll offsets are plain arithmetic at 15 pixels a
 * second. The last test sets a field directly and then has the labels rebuilt from it.
 */
#include "app/GameState.h"
#include "game/GSDone.h"
#include "game/GSMenu.h"
#include "game/GSOptions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

TEST(Screens, RegisteredByNameAndClonedWithTheirName) {
    for (const char* name : {"GSMenu", "GSOptions", "GSDone"}) {
        std::unique_ptr<IGameState> state(CloneFactory::Instance().Create(name));
        ASSERT_NE(state, nullptr) << name;
        EXPECT_EQ(state->name, name);
        std::unique_ptr<IGameState> copy(state->Clone());
        EXPECT_EQ(copy->name, name);
    }
}

TEST(Screens, MenuTextScrollsOnlyAfterTheFirstFrameAndWrapsAt224) {
    CGSMenu menu;
    menu.Init();
    ASSERT_EQ(menu.textLines.size(), 22u);
    EXPECT_EQ(menu.textLines[0], "VANTOR");
    EXPECT_EQ(menu.textLines[14], "THE VANTOR TEAM");
    EXPECT_FLOAT_EQ(menu.WrapOffset(), -224.0f);
    menu.Update(1.0f);
    EXPECT_FLOAT_EQ(menu.textOffset, 0.0f); // nothing drawn yet
    Graphic::MemoryPage page(160, 100, 15);
    menu.Render(page);
    menu.Update(1.0f);
    EXPECT_FLOAT_EQ(menu.textOffset, -15.0f);
    menu.Update(13.9f); // -223.5: not yet
    EXPECT_LT(menu.textOffset, -223.0f);
    // -223.5 minus another 1.5 is -225; the pixel of overshoot is dropped, so the offset restarts
    // at 0 and not at -1.
    menu.Update(0.1f); // past -224: from the bottom again
    EXPECT_FLOAT_EQ(menu.textOffset, 0.0f);
    EXPECT_EQ(menu.cursor, 0);
}

TEST(Screens, EndScreenTextRisesFifteenPixelsASecondAndWrapsAt390) {
    CGSDone done;
    done.Init();
    ASSERT_EQ(done.textLines.size(), 40u);
    EXPECT_EQ(done.textLines[0], "        WELL DONE");
    EXPECT_EQ(done.textLines[31], "KEEP SHIFT PRESSED");
    EXPECT_EQ(done.textLines[36], "THATS ALL FOLKS");
    EXPECT_EQ(done.textLines[39], "");
    done.Update(1.0f);
    EXPECT_FLOAT_EQ(done.textOffset, -15.0f);
    done.Update(24.9f); // -388.5
    EXPECT_LT(done.textOffset, -388.0f);
    done.Update(0.1f);
    EXPECT_FLOAT_EQ(done.textOffset, 0.0f);
}

TEST(Screens, OptionsStartOnTheFirstItemWithBackToMenuLast) {
    CGSOptions options;
    options.Init();
    EXPECT_EQ(options.cursor, 0);
    EXPECT_EQ(options.firstVisible, 0);
    EXPECT_FALSE(options.waitingForKey);
    EXPECT_EQ(options.editedAction, -1);
    EXPECT_EQ(options.items[10], "BACK TO MENU");
    EXPECT_EQ(options.items[8].rfind("Prev Weapon: ", 0), 0u);
    // editedAction is an index into items, with -1 while no key is being asked for; 4 turns the
    // fifth label into the prompt.
    options.editedAction = 4;
    options.RefreshLabels();
    EXPECT_EQ(options.items[4], "Fire: PRESS KEY");
}
