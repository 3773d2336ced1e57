#pragma once
// The plain enemy: crawls left, animated, harmful only by contact.

#include "game/Unit.h"

class CEnemy : public CUnit {
  public:
    CEnemy();
    void Update(CLevel* level, float dt) override;
};
