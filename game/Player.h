#pragma once
// The player's ship: moves within a fixed screen rectangle, fires one of three weapons at four
// power levels, and takes speed and weapon upgrades.

#include "game/Unit.h"

class CPlayer : public CUnit {
  public:
    float fireCooldown = 0;
    float speed = 30;
    int32_t weaponLevel[3] = {0, 0, 0};
    int32_t speedLevel = 0;
    int32_t weapon = 0; // 0 VULCAN, 1 BURST, 2 CLOUD

    CPlayer();
    void Update(CLevel* level, float dt) override;
    void WeaponUp();
    void SpeedUp();

    // Appends the volley of the current weapon and level to the world's units.
    void Fire(CLevel* level);
};
