#pragma once
// The eye: shots do it no harm; it is beaten with its own bolts. Every few seconds it fires a bolt
// that remembers the point it started from; a player shot turns the bolt back towards that point,
// next to the eye, and a bolt that touches the eye costs it one hit point (the world's contact
// rules). Between bolts it fires aimed shots. The lid is a second unit of this class that only drifts
// with the eye and is removed with it.

#include "game/Unit.h"

class CEBossEye : public CUnit {
  public:
    float approach = 0;
    CEBossEye* lid = nullptr; // not owned
    float aimTimer = 0;
    float boltTimer = 2;

    static constexpr int kSpriteEye = 69;
    static constexpr int kSpriteLid = 70;
    static constexpr int kSpriteBolt = 71;

    CEBossEye();
    void Init() override;
    void OnSpawn(CLevel* level) override;
    void Update(CLevel* level, float dt) override;
    bool OnDestroyed(CLevel* level) override;
    void ForgetUnit(const CUnit* gone) override;
};
