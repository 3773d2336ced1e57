#pragma once
// Flying enemies with flight modes chosen by extra1: divers (mode 0, switching to 1 and 2),
// wave fliers (3 and 4) and the four wall builders (5 up, 6 down, 7 left, 8 right) that lay
// destructible blocks (tile 31) along their way.

#include "game/Unit.h"

class CEBird : public CUnit {
  public:
    int32_t mode = 0;
    float modeTimer = 0;
    float fireTimer = 0;
    float baseX = 0;
    float baseY = 0;

    CEBird();
    void Init() override;
    void OnSpawn(CLevel* level) override;
    void Update(CLevel* level, float dt) override;

  private:
    void BuildColumn(CLevel* level, int column, int rowA, int rowB);
    void BuildRow(CLevel* level, int row, int columnA, int columnB);
};
