#pragma once
// An organic enemy in five variants (extra1): 0 answers every hit with four bullets, 1 is a
// tough column, 2 and 3 burst into a ring of 20 bullets when destroyed, 4 is an invulnerable
// barrier that is switched on for 2 s and off for 2 s.

#include "game/Unit.h"

class CEAmoeba : public CUnit {
  public:
    float animTimer = 0;
    bool crossPattern = false; // the next answer fires straight instead of diagonally

    CEAmoeba();
    void Init() override;
    void Update(CLevel* level, float dt) override;
    void OnHit(CLevel* level, CUnit* by) override;
    bool OnDestroyed(CLevel* level) override;
};
