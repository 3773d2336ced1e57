#pragma once
// The enemy bullet: flies along a direction (normalised when used) at a fixed speed.
// Sprites 44 (artillery shell) and 71-73 (returnable bolts) have special meaning to the world.

#include "game/Unit.h"

class CEShot : public CUnit {
  public:
    float speed;
    float flickerTimer = 0;
    float dirX = 0;
    float dirY = 0;

    explicit CEShot(float shotSpeed = 30);
    void Update(CLevel* level, float dt) override;
};
