/*
 * Lets the player enter initials for a finished run and puts the result into the high-score table.
 * Init takes over the shared run record and clears it, Update gathers the presses into tKeys, and
 * Step edits the letter at `position` or moves along. Reaching the end, or Escape, leads to
 * Finish, which inserts the entry, saves the table if it earned a row, and asks for the "GSScores"
 * state. From then on `done` makes Update and Step do nothing.
 */
#include "game/GSInitials.h"

#include "Common/Grafik/Font.h"
#include "framework/EventQueue.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "input/XBasicInput.h"

#include <cstdio>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {
RegisterState<CGSInitials> registerInitials("GSInitials");

// The letter keys in the order A to Z (key codes of the keyboard rows).
constexpr int kLetterKeys[26] = {
    Strata::KEY_A, Strata::KEY_B, Strata::KEY_C, Strata::KEY_D, Strata::KEY_E, Strata::KEY_F, Strata::KEY_G,
    Strata::KEY_H, Strata::KEY_I, Strata::KEY_J, Strata::KEY_K, Strata::KEY_L, Strata::KEY_M, Strata::KEY_N,
    Strata::KEY_O, Strata::KEY_P, Strata::KEY_Q, Strata::KEY_R, Strata::KEY_S, Strata::KEY_T, Strata::KEY_U,
    Strata::KEY_V, Strata::KEY_W, Strata::KEY_X, Strata::KEY_Y, Strata::KEY_Z,
};

constexpr int kLetterY = 58;
constexpr int kLetterStep = 12;

void Centred(Graphic::Font& font, Graphic::GFXPage& page, int y, const std::string& text) {
    font.PutString(&page, (page.GetWidth() - font.GetTextWidth(text)) / 2, y, text, Graphic::PUT_AUTO);
}
} // namespace

CGSInitials::CGSInitials() {
    name = "GSInitials";
}

IGameState* CGSInitials::Clone() const {
    return new CGSInitials(*this);
}

bool CGSInitials::Init() {
    // The shared record is emptied right after copying, so the same run cannot be entered twice.
    run = Vantor::FinishedRun();
    Vantor::FinishedRun() = Vantor::tFinishedRun{};
    initials = "AAA";
    position = 0;
    done = false;
    if (CVantor* app = CVantor::Get()) {
        if (Strata::XBasicInput* in = app->GetInput()) {
            // The key that ended the run or left the end screen chooses nothing here.
            for (int vkey = 1; vkey < in->VKeyCount(); ++vkey)
                in->ReleasedVKeyPressed(vkey);
        }
    }
    return true;
}

void CGSInitials::Update(float) {
    if (done) return;
    CVantor* app = CVantor::Get();
    Strata::XBasicInput* in = app != nullptr ? app->GetInput() : nullptr;
    if (in == nullptr) return;
    tKeys keys;
    // Every key is asked, so that one press of any of them is taken.
    keys.up = app->ControlPressed(Vantor::CONTROL_UP);
    keys.down = app->ControlPressed(Vantor::CONTROL_DOWN);
    keys.left = app->ControlPressed(Vantor::CONTROL_LEFT);
    keys.right = app->ControlPressed(Vantor::CONTROL_RIGHT);
    const bool fire = app->ControlPressed(Vantor::CONTROL_FIRE);
    // With Alt held the Return press is not even asked for, so it takes no letter and is not
    // consumed here.
    const bool enter = !in->AltPressed() && in->ReleasedKeyPressed(Strata::KEY_RETURN);
    const bool space = in->ReleasedKeyPressed(Strata::KEY_SPACE);
    const bool pad = in->ReleasedKeyPressed(Strata::KEY_JOY1_BUTTON0);
    keys.take = fire || enter || space || pad;
    keys.finish = in->ReleasedKeyPressed(Strata::KEY_ESCAPE);
    // The key is asked before `typed` is tested, so the presses of all letter keys are used up. If
    // B and D arrive together, B wins and D is dropped instead of turning up in the next update.
    for (int i = 0; i < 26; ++i)
        if (in->ReleasedKeyPressed(kLetterKeys[i]) && keys.typed == 0) keys.typed = static_cast<char>('A' + i);
    // Backspace only steps back; the letter there stays until it is changed.
    if (in->ReleasedKeyPressed(Strata::KEY_BACK)) keys.left = true;
    // Cleared after the reading, so letters typed into the console are consumed and do not appear
    // here once it closes.
    if (app->GetFlags() & KS_CONSOLE_OPEN) keys = tKeys{};
    Step(keys);
}

void CGSInitials::Step(const tKeys& keys) {
    if (done) return;
    // Bound before any movement, so Up and Down change the letter that was highlighted when the
    // update began, even if Left or Right comes with them. `position` must stay within 0 to
    // kLetters - 1.
    char& letter = initials[static_cast<size_t>(position)];
    // The alphabet is a ring: Up from Z gives A, and Down from A gives Z.
    if (keys.up) letter = letter == 'Z' ? 'A' : static_cast<char>(letter + 1);
    if (keys.down) letter = letter == 'A' ? 'Z' : static_cast<char>(letter - 1);
    if (keys.left && position > 0) --position;
    if (keys.right && position < kLetters - 1) ++position;
    // Escape does not discard the run: the initials are entered as they stand, "AAA" if nothing
    // was changed.
    if (keys.finish) {
        Finish();
        return;
    }
    // A typed letter replaces the current one and moves on, or finishes at the last position, so
    // no separate confirmation is needed.
    if (keys.typed >= 'A' && keys.typed <= 'Z') {
        letter = keys.typed;
        if (position == kLetters - 1) {
            Finish();
            return;
        }
        ++position;
    }
    if (keys.take) {
        if (position == kLetters - 1) {
            Finish();
            return;
        }
        ++position;
    }
}

void CGSInitials::Finish() {
    // Set first, so no later key can insert the same run again while the state change is pending.
    done = true;
    Vantor::HighScores table = Vantor::LoadHighScores();
    Vantor::tScoreEntry entry;
    entry.score = run.score;
    entry.level = run.level;
    entry.date = Vantor::HighScores::Today();
    entry.initials = initials;
    // The row is kept in shared state beyond this screen. A negative row means the entry found no
    // place, and the file is then left unwritten; the score screen follows either way.
    Vantor::MarkedRow() = table.Insert(entry);
    if (Vantor::MarkedRow() >= 0) Vantor::SaveHighScores(table);
    EventQueue::Instance().Post("App.ChangeState", std::string("GSScores"));
}

void CGSInitials::Render(Graphic::GFXPage& page) {
    CVantor* app = CVantor::Get();
    if (app == nullptr) return;
    Graphic::Font& font = app->font;
    Centred(font, page, 10, "NEW HIGH SCORE");
    char text[32];
    std::snprintf(text, sizeof text, "%08lu", static_cast<unsigned long>(run.score));
    Centred(font, page, 24, text);
    std::snprintf(text, sizeof text, "LEVEL %d", run.level);
    Centred(font, page, 34, text);
    Centred(font, page, 46, "ENTER YOUR INITIALS");
    // Centres the row by its slots: three letters on a page 160 wide start at (160 - 24) / 2 = 68,
    // then 80 and 92.
    const int left = (page.GetWidth() - (kLetters - 1) * kLetterStep) / 2;
    for (int i = 0; i < kLetters; ++i) {
        const int x = left + i * kLetterStep;
        if (i == position)
            page.Box(x - 4, kLetterY - 1, x + 7, kLetterY + 7, CVantor::HighlightColour(page));
        const std::string letter(1, initials[static_cast<size_t>(i)]);
        // Centres the glyph in a slot 4 pixels wide: a letter 4 wide starts at x, one 6 wide at x
        // - 1.
        font.PutString(&page, x + (4 - font.GetTextWidth(letter)) / 2, kLetterY, letter, Graphic::PUT_AUTO);
    }
    Centred(font, page, 74, "UP DOWN CHOOSE");
    Centred(font, page, 82, "ENTER TAKES THE LETTER");
}
