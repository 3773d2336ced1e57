#pragma once
// A drifting rock. Small ones (extra4 0) have 5 hp; large ones (extra4 1 or 2, 2 without
// animation) have 20 and split into four small fragments when destroyed.

#include "game/Unit.h"

class CEAsteroid : public CUnit {
  public:
    bool big = false;

    CEAsteroid();
    void Init() override;
    void Update(CLevel* level, float dt) override;
    bool OnDestroyed(CLevel* level) override;
};
