#pragma once
// A checkpoint line over the whole height of the play field. Touching it records the restart
// position; it is hidden during play and shows only in the editor.

#include "game/Unit.h"

class CSaveSpot : public CUnit {
  public:
    CSaveSpot();
    void Update(CLevel* level, float dt) override;
};
