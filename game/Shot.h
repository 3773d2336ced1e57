#pragma once
// The player's bullet: flies straight until it leaves the view or hits something.

#include "game/Unit.h"

class CShot : public CUnit {
  public:
    CShot(float velocityX = 100, float velocityY = 0);
    void Update(CLevel* level, float dt) override;
};
