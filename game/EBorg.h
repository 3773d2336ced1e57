#pragma once
// A block-like enemy: crawls left at 30 px/s (extra1 = 0) or stands still.

#include "game/Unit.h"

class CEBorg : public CUnit {
  public:
    CEBorg();
    void Init() override;
    void Update(CLevel* level, float dt) override;
};
