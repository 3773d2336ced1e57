/*
 * Runs a looping credits-style scroll as one game state. Init loads the picture and the lines,
 * resets the offset and starts the music. Update then moves the offset and posts the state change,
 * and Render turns that same offset into line positions.
 */
#include "game/GSDone.h"

#include "framework/ContentWarning.h"
#include "framework/EventQueue.h"
#include "framework/ProgramPath.h"
#include "Common/Grafik/GFXPage.h"
#include "game/HighScores.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "input/XBasicInput.h"

#include <cstdio>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {
RegisterState<CGSDone> registerDone("GSDone");
constexpr int kTextTop = 100;
} // namespace

CGSDone::CGSDone() {
    name = "GSDone";
}

IGameState* CGSDone::Clone() const {
    return new CGSDone(*this);
}

std::vector<std::string> CGSDone::Text() {
    std::vector<std::string> t = {
        "        WELL DONE",
        "",
        "YOU HAVE SAVED THE GALAXY",
        "AGAIN",
        "",
        "YOU ARE PURE AWESOMENESS",
        "",
        "DID YOU KNOW THAT THERE IS",
        "AN EDITOR INCLUDED",
        "PRESS E IN THE MENU TO",
        "HAVE A GO",
    };
    // Appends n empty lines at the current end, so each gap follows the text pushed before it.
    auto blank = [&](int n) { t.insert(t.end(), n, std::string()); };
    blank(5);
    t.push_back("WHAT ARE YOU WAITING FOR");
    blank(4);
    t.push_back("YOU THINK THERES A CHEAT");
    blank(4);
    t.push_back("YOU ARE RIGHT");
    blank(4);
    t.push_back("KEEP SHIFT PRESSED");
    blank(4);
    t.push_back("THATS ALL FOLKS");
    blank(3);
    return t;
}

bool CGSDone::Init() {
    // A missing picture only warns; the state still starts.
    if (!titleImage.Load(MakePath("images\\title.igf").c_str()))
        ContentWarning("title picture %s missing or damaged", MakePath("images\\title.igf").c_str());
    textLines = Text();
    textOffset = 0.0f;
    if (CVantor* app = CVantor::Get()) {
        if (app->music != nullptr) {
            app->music->LoadMusic(MakePath("sounds\\completed.ogg").c_str());
            app->music->Play(true);
        }
    }
    return true;
}

void CGSDone::Update(float dt) {
    textOffset -= kScrollSpeed * dt;
    // The offset at which the whole text has left the page by 10 pixels: 40 lines give 40 * -7 -
    // 10 - 100 = -390, reached after 26 seconds. The size is cast to int first, since an unsigned
    // product with a negative height would wrap.
    const float wrap = static_cast<float>(static_cast<int>(textLines.size()) * -kLineHeight - 10 - kTextTop);
    if (textOffset <= wrap) textOffset = 0.0f;
    CVantor* app = CVantor::Get();
    Strata::XBasicInput* in = app != nullptr ? app->GetInput() : nullptr;
    if (in == nullptr) return;
    // Both keys are read before the test, so a short-circuit cannot skip reading Space.
    const bool escape = in->ReleasedKeyPressed(Strata::KEY_ESCAPE);
    const bool space = in->ReleasedKeyPressed(Strata::KEY_SPACE);
    if (escape || space) EventQueue::Instance().Post("App.ChangeState", std::string("GSMenu"));
}

void CGSDone::Render(Graphic::GFXPage& page) {
    titleImage.PutImage(&page, 0, 0, Graphic::PUT_AUTO);
    CVantor* app = CVantor::Get();
    if (app == nullptr) return;
    int y = static_cast<int>(textOffset) + kTextTop;
    for (const std::string& line : textLines) {
        app->font.PutString(&page, 2, y, line);
        y += kLineHeight;
    }
    // The final score of the run that led here, in a band at the bottom over the text.
    const Vantor::tFinishedRun& run = Vantor::FinishedRun();
    if (run.pending) {
        char text[32];
        // Zero-padded to eight digits: 1234 shows as SCORE 00001234.
        std::snprintf(text, sizeof text, "SCORE %08lu", static_cast<unsigned long>(run.score));
        const int bottom = page.GetHeight() - 1;
        // Drawn after the lines, so the nine-row band hides any text scrolling behind the score.
        page.Box(0, bottom - 8, page.GetWidth() - 1, bottom, 0);
        app->font.PutString(&page, (page.GetWidth() - app->font.GetTextWidth(text)) / 2, bottom - 7, text,
                            Graphic::PUT_AUTO);
    }
}
