#pragma once
// Fliers that loop (modes 1 and 2 after flying left in mode 0), bounce between rows 10 and 81
// (3 and 4), spiral around a drifting centre (5), or stand where their worm puts them (6).

#include "game/Unit.h"

class CESatellite : public CUnit {
  public:
    int32_t mode = 0;
    float modeTimer = 0;
    float fireTimer = 0;
    float speed = 0;
    float centreX = 0;
    float centreY = 0;
    float savedX = 0;
    float savedY = 0;
    float spiralLeft = 0;
    float spiralAngle = 0; // degrees

    CESatellite();
    void Init() override;
    void Update(CLevel* level, float dt) override;
    bool OnDestroyed(CLevel* level) override;

  private:
    // A spiral satellite placed in a level file has no creator to give it a centre; it takes one
    // on its first update.
    bool centreFromStart = false;
};
