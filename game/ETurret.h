#pragma once
// A fixed turret that fires aimed shots every 0.9 s, but only into its own quadrant
// (extra1: 0 up-left, 1 up-right, 2 down-left, 3 down-right; other values never fire).

#include "game/Unit.h"

class CETurret : public CUnit {
  public:
    float fireTimer = 0;

    CETurret();
    void Init() override;
    void Update(CLevel* level, float dt) override;
};
