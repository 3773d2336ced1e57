#pragma once
// The initials entry after a run that made the high-score table: the run's score and three
// letters to choose. Up / Down (or the pad) change the selected letter, Left / Right move between
// them, a letter key types one, Enter, Space, fire or the pad's south button takes the letter and
// moves on; after the third the entry goes into the table, which then shows with it marked.
// Escape takes the letters as they stand. Registered as "GSInitials".

#include "app/GameState.h"
#include "game/HighScores.h"

#include <string>

class CGSInitials : public Nuvo::Gamebase::KSGameState {
  public:
    static constexpr int kLetters = 3;

    CGSInitials();
    Nuvo::Gamebase::IGameState* Clone() const override;
    bool Init() override;
    void Update(float dt) override;
    void Render(Nuvo::Graphic::GFXPage& page) override;

    // The keys of one update, read from the input service (or given by a test).
    struct tKeys {
        bool up = false, down = false, left = false, right = false;
        bool take = false;  // Enter, Space, fire, pad south
        bool finish = false; // Escape
        char typed = 0;     // a letter key, 'A' to 'Z'
    };
    // One update with the keys already read.
    void Step(const tKeys& keys);
    // Puts the entry into the table, saves it and asks for the table screen.
    void Finish();

    Vantor::tFinishedRun run;
    std::string initials = "AAA";
    int position = 0; // the letter being chosen
    bool done = false;
};
