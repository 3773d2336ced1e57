#pragma once
// Teeth: invulnerable pillars that swing up and down (extra1 0 and 1) and jaws that wait for the
// ship and snap once (extra1 2 and 3). Drawn behind the foreground tiles.

#include "game/Unit.h"

class CETooth : public CUnit {
  public:
    float phase = 0; // degrees
    float homeX = 0;
    float homeY = 0;
    bool dormant = true;

    CETooth();
    void Init() override;
    void Update(CLevel* level, float dt) override;
};
