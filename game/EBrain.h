#pragma once
// The brain: sits in a shell inside a turning ring of twenty satellites. Destroying it the first
// time only breaks the shell: it is then exposed with fresh hit points, a smaller box, and starts
// firing aimed shots. The second destruction kills it and ends the level.

#include "game/Unit.h"

class CEBrain : public CUnit {
  public:
    float approach = 0;
    bool exposed = false;
    float fireTimer = 0;

    static constexpr int kRingSize = 20;
    static constexpr int kSpriteShell = 40;

    CEBrain();
    void Draw(CLevel* level, Nuvo::Graphic::GFXPage* page) override;
    void Init() override;
    void OnSpawn(CLevel* level) override;
    void Update(CLevel* level, float dt) override;
    bool OnDestroyed(CLevel* level) override;
};
