/*
 * Runs the title screen: a scrolling text above a three-item menu, and the way from there into the
 * other states. Init loads the picture, takes presses left over from the previous screen and sends
 * a finished run with a ranking score on to the initials entry. Update moves the text, then waits
 * out keys held since the attract mode, then counts idle time, and only after that reads the menu
 * keys; each of these steps can end the update early. Render draws from the same textOffset and
 * cursor that Update changes.
 */
#include "game/GSMenu.h"

#include "framework/ContentWarning.h"
#include "framework/EventQueue.h"
#include "game/Attract.h"
#include "game/HighScores.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "input/XBasicInput.h"

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {
RegisterState<CGSMenu> registerMenu("GSMenu");

const char* const kItems[3] = {"PLAY", "CONTROLS", "QUIT"};
constexpr int kItemTop = 65;
constexpr int kItemStep = 10;
} // namespace

CGSMenu::CGSMenu() {
    name = "GSMenu";
}

IGameState* CGSMenu::Clone() const {
    return new CGSMenu(*this);
}

std::vector<std::string> CGSMenu::Text() {
    return {
        "VANTOR",
        "",
        "DEFEND THE GALACTIC EMPIRE",
        "TOGGLE WEAPONS WITH KEYS",
        "1 TO 3",
        "SPACE OR CONTROL TO FIRE",
        "USE THE POWERUPS WISELY",
        "",
        "PRESS P TO PLAY",
        "ESCAPE TO QUIT",
        "PRESS 1 TO 6 NOW TO CHANGE",
        "THE WINDOW SIZE",
        "",
        "CREATED BY",
        "THE VANTOR TEAM",
        "ALL ART AND SOUND",
        "MADE IN HOUSE",
        "",
        "POWERED BY THE",
        "KEYSTONE ENGINE",
        "MUSIC MADE WITH THE",
        "TUNARA SYNTHESISER",
    };
}

// With the 22 lines of Text() this is 22 * -7 - 10 - 60 = -224. The last line is then drawn at y =
// 60 - 224 + 147 = -17, above the page, so the jump back to 0 isn't seen. The size is cast to int
// first because an unsigned size times a negative height would wrap to a huge number.
float CGSMenu::WrapOffset() const {
    return static_cast<float>(static_cast<int>(textLines.size()) * -kLineHeight - 10 - kTextTop);
}

// Returns true even without the title picture, since the menu can be used without it; the failed
// load is just reported.
bool CGSMenu::Init() {
    CVantor* app = CVantor::Get();
    Strata::XBasicInput* in = app != nullptr ? app->GetInput() : nullptr;
    if (in != nullptr) {
        // The key that opened the menu must not choose an item.
        in->ReleasedVKeyPressed(in->GetControlVKey(Vantor::CONTROL_FIRE));
        in->ReleasedKeyPressed(Strata::KEY_RETURN);
        in->ReleasedKeyPressed(Strata::KEY_SPACE);
    }
    cursor = 0;
    if (!titleImage.Load(CVantor::DataPath("images\\title.igf").c_str()))
        ContentWarning("title picture %s missing or damaged", CVantor::DataPath("images\\title.igf").c_str());
    textLines = Text();
    textOffset = 0.0f;
    textScrolling = false;
    idleSeconds = 0.0f;
    swallowHeld = Vantor::Attract::TakeReturnedToTitle();
    // Start from the present mouse position, or the first InputSeen would take the difference from
    // the old one for a movement.
    if (app != nullptr) {
        lastMouseX = app->MouseX();
        lastMouseY = app->MouseY();
    }
    if (app != nullptr) app->PlayMusicFile("sounds\\menu.ogg");
    // A run that just ended with points and makes the high-score table asks for initials.
    if (Vantor::FinishedRun().pending) {
        // RankOf gives -1 for a score that doesn't reach the table. That run is cleared here so
        // that the next visit to the menu doesn't look it up again; a ranking run stays pending
        // for the initials entry.
        if (Vantor::LoadHighScores().RankOf(Vantor::FinishedRun().score) >= 0)
            RequestStateChange("GSInitials");
        else
            Vantor::FinishedRun() = Vantor::tFinishedRun{};
    }
    return true;
}

void CGSMenu::Update(float dt) {
    if (textScrolling) {
        // The offset runs from 0 down to WrapOffset; at 15 pixels per second a full pass over 224
        // pixels takes about 15 seconds.
        textOffset -= kScrollSpeed * dt;
        if (textOffset <= WrapOffset()) textOffset = 0.0f;
    }
    // Every update is followed by a frame, which starts the scrolling; set here too so that a
    // frame that is not drawn (headless runs) starts it all the same.
    textScrolling = true;
    CVantor* app = CVantor::Get();
    Strata::XBasicInput* in = app != nullptr ? app->GetInput() : nullptr;
    if (in == nullptr) return;

    if (swallowHeld) {
        // The press that ended the attract mode, and its repeats, choose nothing here.
        bool held = false;
        // Asking for each key's press takes it, so nothing is left over for the menu code below
        // once the last key is up. While one is still held the update ends here and the idle time
        // doesn't run.
        for (int vkey = 1; vkey < in->VKeyCount(); ++vkey) {
            in->ReleasedVKeyPressed(vkey);
            if (in->VKeyPressed(vkey)) held = true;
        }
        if (held) return;
        swallowHeld = false;
    }
    if (!Vantor::Attract::Active()) {
        // InputSeen also stores the mouse position, so it has to run on each update that counts
        // idle time.
        idleSeconds = InputSeen(*in) ? 0.0f : idleSeconds + dt;
        // If the attract mode isn't available the count keeps growing, and the question is put
        // again on the next update.
        if (idleSeconds >= Vantor::Attract::kIdleSeconds && Vantor::Attract::Available()) {
            idleSeconds = 0.0f;
            Vantor::Attract::Begin();
            return;
        }
    }

    // Adding 2 modulo 3 is one step up without a negative remainder: 0 goes to 2, and 2 goes to 1.
    if (app->ControlPressed(Vantor::CONTROL_UP)) cursor = (cursor + 2) % 3;
    if (app->ControlPressed(Vantor::CONTROL_DOWN)) cursor = (cursor + 1) % 3;

    // A demo of the attract mode that leaves the game ends there, not the program.
    auto quit = [app]() {
        if (Vantor::Attract::PlayingDemo())
            Vantor::Attract::DemoQuits();
        else
            app->Quit();
    };
    if (in->ReleasedKeyPressed(Strata::KEY_ESCAPE)) {
        quit();
        return;
    }
    // Every test runs, so that one press of any of these keys is taken.
    const bool fire = app->ControlPressed(Vantor::CONTROL_FIRE);
    // Alt+Enter belongs to the full-screen switch.
    const bool enter = !in->AltPressed() && in->ReleasedKeyPressed(Strata::KEY_RETURN);
    const bool space = in->ReleasedKeyPressed(Strata::KEY_SPACE);
    if (fire || enter || space) {
        switch (cursor) {
        case 0:
            RequestStateChange("GSGame");
            break;
        case 1:
            RequestStateChange("GSOptions");
            break;
        default:
            quit();
            break;
        }
        return;
    }

    EventQueue& queue = EventQueue::Instance();
    if (in->ReleasedKeyPressed(Strata::KEY_P) || in->ReleasedKeyPressed(Strata::KEY_JOY1_BUTTON0))
        queue.Post("App.ChangeState", std::string("GSGame"));
    if (in->ReleasedKeyPressed(Strata::KEY_E)) queue.Post("App.ChangeState", std::string("GSEdit"));
    if (in->ReleasedKeyPressed(Strata::KEY_D)) queue.Post("App.ChangeState", std::string("GSDone"));
    if (in->ReleasedKeyPressed(Strata::KEY_H)) queue.Post("App.ChangeState", std::string("GSScores"));
    // Key 1 gives 160 x 100 and key 6 gives 960 x 600. The sum KEY_1 + k - 1 needs the six key
    // codes to follow one another.
    for (int k = 1; k <= 6; ++k)
        if (in->ReleasedKeyPressed(Strata::KEY_1 + k - 1)) app->SetWindowSize(160 * k, 100 * k);
}

// Looks at held keys and doesn't ask for presses, so the menu still gets its press in the same
// update. The key loop stops at the first held key, but the mouse is compared and stored
// regardless.
bool CGSMenu::InputSeen(Strata::XBasicInput& in) {
    bool seen = false;
    for (int vkey = 1; vkey < in.VKeyCount() && !seen; ++vkey)
        seen = in.VKeyPressed(vkey);
    if (CVantor* app = CVantor::Get()) {
        if (app->MouseX() != lastMouseX || app->MouseY() != lastMouseY) seen = true;
        lastMouseX = app->MouseX();
        lastMouseY = app->MouseY();
    }
    return seen;
}

void CGSMenu::Render(Graphic::GFXPage& page) {
    CVantor* app = CVantor::Get();
    titleImage.PutImage(&page, 0, 0, Graphic::PUT_AUTO);
    if (app != nullptr) {
        Graphic::Font& font = app->font;
        // The clip keeps scrolling lines out of the menu below; it must be widened again before
        // the items are drawn, or they would be cut away.
        page.SetClip(0, 0, page.GetWidth(), kTextTop);
        int y = static_cast<int>(textOffset) + kTextTop;
        for (const std::string& line : textLines) {
            font.PutString(&page, 2, y, line);
            y += kLineHeight;
        }
        page.SetClip(0, 0, page.GetWidth() - 1, page.GetHeight() - 1);

        // The bar is drawn before the labels so that they stay readable on it. For cursor 1 it
        // covers y 75 to 82, where the CONTROLS label starts at 75.
        const int top = cursor * kItemStep + kItemTop;
        page.Box(50, top, 109, top + 7, CVantor::HighlightColour(page));
        for (int i = 0; i < 3; ++i) {
            const int x = (page.GetWidth() - font.GetTextWidth(kItems[i])) / 2;
            font.PutString(&page, x, kItemTop + i * kItemStep, kItems[i]);
        }
    }
    textScrolling = true;
}
