#pragma once
// The gun platform: a base, two guns and a head, all of this class. The base (the unit placed in the
// level) builds the other three when it spawns. Only the base can be hurt at first; its death opens
// both guns, and the death of the last gun opens the head, which then starts firing. The head's
// death ends the level.

#include "game/Unit.h"

class CEBoss1head : public CUnit {
  public:
    float approach = 0;
    CEBoss1head* upperGun = nullptr; // not owned; every part holds the same three pointers
    CEBoss1head* lowerGun = nullptr;
    CEBoss1head* head = nullptr;
    float fireTimer = 0;

    static constexpr int kSpriteBase = 33;
    static constexpr int kSpriteUpperGun = 34;
    static constexpr int kSpriteLowerGun = 35;
    static constexpr int kSpriteHead = 36;

    CEBoss1head();
    void Init() override;
    void OnSpawn(CLevel* level) override;
    void Update(CLevel* level, float dt) override;
    bool OnDestroyed(CLevel* level) override;
    void ForgetUnit(const CUnit* gone) override;
};
