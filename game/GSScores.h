#pragma once
// The high-score table: the ten best runs with their initials, points, level reached and date,
// the row of a new entry marked. Opened from the title (H), after the initials entry, and between
// the demos of the attract mode. Escape, Space, Enter, fire or the pad's south button return to
// the title; in the attract mode the table moves on by itself after a few seconds and any input
// returns to the title. Registered as "GSScores".

#include "Common/Grafik/Image.h"
#include "app/GameState.h"
#include "game/HighScores.h"

class CGSScores : public Nuvo::Gamebase::KSGameState {
  public:
    CGSScores();
    Nuvo::Gamebase::IGameState* Clone() const override;
    bool Init() override;
    void Exit() override;
    void Update(float dt) override;
    void Render(Nuvo::Graphic::GFXPage& page) override;

    Vantor::HighScores table;
    int marked = -1;     // the new entry's row
    float shown = 0.0f;  // seconds on screen
};
