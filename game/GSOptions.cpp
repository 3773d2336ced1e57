/*
 * Shows the player's controls and rebinds them, working in two modes told apart by waitingForKey.
 * While browsing, Update moves the cursor, and choosing an action stores its number in
 * editedAction; while waiting, the next accepted key goes to that action, or Escape cancels. The
 * item texts are cached in items, so RefreshLabels has to run after each change of editedAction or
 * of a binding. Render just draws these texts, shifted by firstVisible.
 */
#include "game/GSOptions.h"

#include "game/GameHost.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "input/XBasicInput.h"

#include <algorithm>
#include <cctype>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {
RegisterState<CGSOptions> registerOptions("GSOptions");
constexpr int kVisibleRows = 9;
} // namespace

const char* const CGSOptions::kLabels[10] = {
    "Left", "Right", "Up", "Down", "Fire", "Weapon 1", "Weapon 2", "Weapon 3", "Prev Weapon", "Next Weapon"};

CGSOptions::CGSOptions() {
    name = "GSOptions";
}

IGameState* CGSOptions::Clone() const {
    return new CGSOptions(*this);
}

bool CGSOptions::Init() {
    cursor = 0;
    firstVisible = 0;
    waitingForKey = false;
    editedAction = -1;
    for (int i = 0; i < kBackItem; ++i)
        items[i].clear();
    items[kBackItem] = "BACK TO MENU";
    RefreshLabels();
    return true;
}

// The row number i is also the control number passed to GetControlVKey and PadVKey, so kLabels
// must keep the order of the GameControl values. The action being edited shows PRESS KEY in place
// of both bindings.
void CGSOptions::RefreshLabels() {
    CVantor* app = CVantor::Get();
    Strata::XBasicInput* in = app != nullptr ? app->GetInput() : nullptr;
    for (int i = 0; i < kBackItem; ++i) {
        std::string key;
        if (i == editedAction)
            key = "PRESS KEY";
        else if (in != nullptr)
            key = in->VKeyName(in->GetControlVKey(i));
        // Where the backend reads pads, the pad binding follows the key.
        if (i != editedAction && app != nullptr && app->PadVKey(i) != 0)
            key += " / " + CVantor::PadKeyText(in->VKeys()[app->PadVKey(i)].keyCode);
        items[i] = std::string(kLabels[i]) + ": " + key;
    }
}

void CGSOptions::Update(float /*dt*/) {
    CVantor* app = CVantor::Get();
    Strata::XBasicInput* in = app != nullptr ? app->GetInput() : nullptr;
    if (in == nullptr) return;

    if (waitingForKey) {
        // Escape is tested before the general key search, so it cancels here and isn't offered as
        // a binding.
        if (in->ReleasedKeyPressed(Strata::KEY_ESCAPE)) {
            waitingForKey = false;
            editedAction = -1;
            RefreshLabels();
            return;
        }
        const int vkey = in->FirstPressedVKey();
        // A result of 0 stands for no key. A key that doesn't pass VKeyReleased isn't taken
        // either, and the screen goes on waiting.
        if (vkey != 0 && in->VKeyReleased(vkey)) {
            in->VKeySetReleaseFlag(vkey);
            // A pad button binds the pad side of the action; a pad control that cannot be
            // stored is passed over and the screen keeps waiting.
            if (!app->BindPressedKey(editedAction, vkey)) return;
            editedAction = -1;
            waitingForKey = false;
            RefreshLabels();
        }
        return;
    }

    // Adding kItemCount - 1 steps up without going negative: from 0 the cursor goes to 10, BACK TO
    // MENU.
    if (app->ControlPressed(Vantor::CONTROL_UP)) cursor = (cursor + kItemCount - 1) % kItemCount;
    if (app->ControlPressed(Vantor::CONTROL_DOWN)) cursor = (cursor + 1) % kItemCount;
    // The list scrolls just far enough to keep the cursor on the last of nine rows: cursors 0 to 8
    // give 0, 9 gives 1 and 10 gives 2.
    firstVisible = std::max(0, cursor - (kVisibleRows - 1));

    if (in->ReleasedKeyPressed(Strata::KEY_ESCAPE)) {
        RequestStateChange("GSMenu");
        return;
    }
    // The three answers are fetched before the test, because a chain of || would skip the later
    // calls and leave their presses for a later update.
    const bool fire = app->ControlPressed(Vantor::CONTROL_FIRE);
    // Alt+Enter belongs to the full-screen switch.
    const bool enter = !in->AltPressed() && in->ReleasedKeyPressed(Strata::KEY_RETURN);
    const bool space = in->ReleasedKeyPressed(Strata::KEY_SPACE);
    if (fire || enter || space) {
        if (cursor < kBackItem) {
            waitingForKey = true;
            editedAction = cursor;
            RefreshLabels();
        } else {
            RequestStateChange("GSMenu");
        }
    }
}

void CGSOptions::Render(Graphic::GFXPage& page) {
    CVantor* app = CVantor::Get();
    if (app == nullptr) return;
    const int top = (cursor - firstVisible) * 10 + 5;
    page.Box(20, top, 139, top + 7, CVantor::HighlightColour(page));
    // All eleven items are drawn, and those scrolled past get a negative y: with firstVisible 2,
    // item 0 lands at -15 and item 10 at 85.
    for (int i = 0; i < kItemCount; ++i) {
        std::string text = items[i];
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const int x = (page.GetWidth() - app->font.GetTextWidth(text)) / 2;
        app->font.PutString(&page, x, (i - firstVisible) * 10 + 5, text);
    }
}
