#pragma once
// An enemy that crawls left at 60 px/s, animated, harmful only by contact.

#include "game/Unit.h"

class CESwirl : public CUnit {
  public:
    CESwirl();
    void Update(CLevel* level, float dt) override;
};
