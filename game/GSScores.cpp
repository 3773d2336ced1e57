/*
 * Draws the saved score table and waits for a key to go back to the title. Init takes a fresh copy
 * of the table together with the row to mark, so Render works on that copy and doesn't touch the
 * file. Update either hands control to the attract mode, which gets the seconds shown so far, or
 * reads the keys itself and posts the change to the menu.
 */
#include "game/GSScores.h"

#include "Common/Grafik/Font.h"
#include "framework/EventQueue.h"
#include "game/Attract.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "input/XBasicInput.h"

#include <cstdio>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {
RegisterState<CGSScores> registerScores("GSScores");

constexpr int kHeaderY = 2;
constexpr int kFirstRowY = 13;
constexpr int kRowStep = 8;
// Columns: rank (right-aligned), initials, points, level, date.
constexpr int kRankRight = 12;
constexpr int kInitialsX = 15;
constexpr int kPointsX = 36;
constexpr int kLevelX = 91;
constexpr int kDateX = 117;

void Centred(Graphic::Font& font, Graphic::GFXPage& page, int y, const std::string& text) {
    font.PutString(&page, (page.GetWidth() - font.GetTextWidth(text)) / 2, y, text, Graphic::PUT_AUTO);
}
} // namespace

CGSScores::CGSScores() {
    name = "GSScores";
}

IGameState* CGSScores::Clone() const {
    return new CGSScores(*this);
}

bool CGSScores::Init() {
    table = Vantor::LoadHighScores();
    // The mark is good for one visit: it is copied and then reset to -1, so opening the table
    // later from the title marks nothing.
    marked = Vantor::MarkedRow();
    Vantor::MarkedRow() = -1;
    shown = 0.0f;
    if (CVantor* app = CVantor::Get()) {
        if (Strata::XBasicInput* in = app->GetInput()) {
            // The key that led here does not leave the table at once.
            for (int vkey = 1; vkey < in->VKeyCount(); ++vkey)
                in->ReleasedVKeyPressed(vkey);
        }
    }
    return true;
}

void CGSScores::Exit() {}

void CGSScores::Update(float dt) {
    shown += dt;
    CVantor* app = CVantor::Get();
    Strata::XBasicInput* in = app != nullptr ? app->GetInput() : nullptr;
    // With the console open no key is read here, so typing there doesn't leave the table; the time
    // shown has already been counted.
    if (in == nullptr || (app->GetFlags() & KS_CONSOLE_OPEN)) return;
    // Between demos the attract mode decides when the table ends. While a demo is playing, the
    // ordinary keys below apply.
    if (Vantor::Attract::Active() && !Vantor::Attract::PlayingDemo()) {
        Vantor::Attract::UpdateTable(*app, shown);
        return;
    }
    // Every key is asked, so that one press of any of them is taken.
    const bool fire = app->ControlPressed(Vantor::CONTROL_FIRE);
    const bool enter = !in->AltPressed() && in->ReleasedKeyPressed(Strata::KEY_RETURN);
    const bool space = in->ReleasedKeyPressed(Strata::KEY_SPACE);
    const bool escape = in->ReleasedKeyPressed(Strata::KEY_ESCAPE);
    const bool pad = in->ReleasedKeyPressed(Strata::KEY_JOY1_BUTTON0);
    if (fire || enter || space || escape || pad) EventQueue::Instance().Post("App.ChangeState", std::string("GSMenu"));
}

void CGSScores::Render(Graphic::GFXPage& page) {
    CVantor* app = CVantor::Get();
    if (app == nullptr) return;
    Graphic::Font& font = app->font;
    Centred(font, page, kHeaderY, "HIGH SCORES");
    const auto& entries = table.Entries();
    if (entries.empty()) Centred(font, page, 40, "NO SCORES YET");
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        // The date is cut up with substr, which throws if it starts past the end of the string, so
        // a date needs at least eight characters. Entries from FromText have passed ValidDate and
        // have ten: 2024-03-09 is shown as 09.03.24.
        const Vantor::tScoreEntry& e = entries[static_cast<size_t>(i)];
        const int y = kFirstRowY + i * kRowStep;
        // The bar is eight pixels high, from y - 1 to y + 6, which equals kRowStep, so it fills
        // one row without reaching into its neighbours. It goes under the text and so must be
        // drawn first.
        if (i == marked) page.Box(0, y - 1, page.GetWidth() - 1, y + 6, CVantor::HighlightColour(page));
        char text[32];
        std::snprintf(text, sizeof text, "%d", i + 1);
        // Subtracting the text width lets ranks 1 and 10 both end at kRankRight.
        font.PutString(&page, kRankRight - font.GetTextWidth(text), y, text, Graphic::PUT_AUTO);
        font.PutString(&page, kInitialsX, y, e.initials, Graphic::PUT_AUTO);
        // Pads to eight digits, so 4250 appears as 00004250; a larger score simply takes more
        // digits. The cast matches %lu whatever type uint32_t is.
        std::snprintf(text, sizeof text, "%08lu", static_cast<unsigned long>(e.score));
        font.PutString(&page, kPointsX, y, text, Graphic::PUT_AUTO);
        std::snprintf(text, sizeof text, "L%d", e.level);
        font.PutString(&page, kLevelX, y, text, Graphic::PUT_AUTO);
        // The date as DD.MM.YY, which fits the row.
        const std::string date = e.date.substr(8, 2) + "." + e.date.substr(5, 2) + "." + e.date.substr(2, 2);
        font.PutString(&page, kDateX, y, date, Graphic::PUT_AUTO);
    }
}
