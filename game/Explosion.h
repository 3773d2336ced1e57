#pragma once
// An explosion: a short animation that ends with its lifetime. Small ones are hit sparks.

#include "game/Unit.h"

class CExplosion : public CUnit {
  public:
    bool small = false;
    float delay = 0; // seconds before the animation starts

    CExplosion();
    void Update(CLevel* level, float dt) override;
};
