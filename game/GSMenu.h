#pragma once
// The title screen and hub of the program: the title picture with a slowly scrolling text of
// instructions and credits, a three-item menu (PLAY, CONTROLS, QUIT), the menu music, direct keys
// for play, editor and end screen, and the window sizes on the keys 1 to 6. Registered as "GSMenu".

#include "Common/Grafik/Image.h"
#include "app/GameState.h"

#include <string>
#include <vector>

namespace Strata {
class XBasicInput;
}

class CGSMenu : public Nuvo::Gamebase::KSGameState {
  public:
    static constexpr float kScrollSpeed = 15.0f; // pixels per second
    static constexpr int kLineHeight = 7;
    static constexpr int kTextTop = 60; // the text area ends here; the menu is below

    CGSMenu();
    Nuvo::Gamebase::IGameState* Clone() const override;
    bool Init() override;
    void Update(float dt) override;
    void Render(Nuvo::Graphic::GFXPage& page) override;

    // The 22 lines of the scrolling text.
    static std::vector<std::string> Text();
    // The offset at which the text starts again from the bottom.
    float WrapOffset() const;

    Nuvo::Graphic::Image titleImage;
    float textOffset = 0.0f;
    std::vector<std::string> textLines;
    bool textScrolling = false;
    int cursor = 0;
    // Beside the menu: seconds without input (the attract mode starts after a while), and keys
    // held since the attract mode returned here, which are no presses for the menu.
    float idleSeconds = 0.0f;
    bool swallowHeld = false;
    int lastMouseX = 0, lastMouseY = 0;

  private:
    // A key, button or pad control is held, or the mouse moved.
    bool InputSeen(Strata::XBasicInput& in);
};
