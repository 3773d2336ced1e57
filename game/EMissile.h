#pragma once
// Rockets (extra1 0 rises, 1 falls) and torpedoes (2 rises to the ship, 3 sinks to it, then
// both fly left) that wait until the ship comes near.

#include "game/Unit.h"

class CEMissile : public CUnit {
  public:
    bool waiting = true;
    float climb = 0; // distance still to travel upwards (negative: downwards)

    CEMissile();
    void Init() override;
    void Update(CLevel* level, float dt) override;
};
