#include "game/Unit.h"

#include "game/Level.h"

void CUnit::Update(CLevel*, float dt) {
    age += dt;
    if (lifeTime > 0) {
        lifeTime -= dt;
        if (lifeTime <= 0) remove = true;
    }
}

tHitBox CUnit::GetHitBox() const {
    tHitBox box = hitBox;
    int32_t ix = static_cast<int32_t>(x);
    int32_t iy = static_cast<int32_t>(y);
    box.left += ix;
    box.right += ix;
    box.top += iy;
    box.bottom += iy;
    int32_t hw = (box.right - box.left + 1) / 2;
    int32_t hh = (box.bottom - box.top + 1) / 2;
    box.left -= hw;
    box.right -= hw;
    box.top -= hh;
    box.bottom -= hh;
    return box;
}

void CUnit::LeaveScreenTest(const CLevel* level) {
    if (x <= level->scrollX - 15) remove = true;
}
