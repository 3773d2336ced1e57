#pragma once
// A gun on the ground that fires a horizontal shell towards the ship's side every 1.6 s.

#include "game/Unit.h"

class CEArtillery : public CUnit {
  public:
    float fireTimer = 1.6f;

    CEArtillery();
    void Update(CLevel* level, float dt) override;
};
