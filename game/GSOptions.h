#pragma once
// The controls screen: the ten player actions with the key bound to each; select one and press a
// new key to rebind it (Escape cancels). The bindings are saved at program exit. Registered as
// "GSOptions".

#include "app/GameState.h"

#include <string>

class CGSOptions : public Nuvo::Gamebase::KSGameState {
  public:
    static constexpr int kItemCount = 11; // ten actions and BACK TO MENU
    static constexpr int kBackItem = 10;
    static const char* const kLabels[10];

    CGSOptions();
    Nuvo::Gamebase::IGameState* Clone() const override;
    bool Init() override;
    void Update(float dt) override;
    void Render(Nuvo::Graphic::GFXPage& page) override;
    // Rebuilds the texts of items 0 to 9.
    void RefreshLabels();

    int cursor = 0;
    int firstVisible = 0;
    bool waitingForKey = false;
    int editedAction = -1;
    std::string items[kItemCount];
};
