#pragma once
// A power-up pickup: sprite 10 is a speed pickup, 12 a weapon pickup. Every fifth player shot that
// touches it switches the kind.

#include "game/Unit.h"

class CExtra : public CUnit {
  public:
    uint32_t hitCount = 0;

    CExtra();
    void Update(CLevel* level, float dt) override;
    void OnHit(CLevel* level, CUnit* by) override;
};
