#pragma once
// The end screen after the fourth level (the menu's D key opens it too): the title picture with a
// congratulation text scrolling up over the whole page and the completion music; Escape or Space
// returns to the menu. Registered as "GSDone".

#include "Common/Grafik/Image.h"
#include "app/GameState.h"

#include <string>
#include <vector>

class CGSDone : public Nuvo::Gamebase::KSGameState {
  public:
    static constexpr float kScrollSpeed = 15.0f;
    static constexpr int kLineHeight = 7;

    CGSDone();
    Nuvo::Gamebase::IGameState* Clone() const override;
    bool Init() override;
    void Update(float dt) override;
    void Render(Nuvo::Graphic::GFXPage& page) override;

    static std::vector<std::string> Text();

    Nuvo::Graphic::Image titleImage;
    float textOffset = 0.0f;
    std::vector<std::string> textLines;
};
