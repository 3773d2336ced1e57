/*
 * Supplies the ageing, hit box and screen-exit test that units share. Removal is only flagged here
 * through `remove`.
 */
#include "game/Unit.h"

#include "game/Level.h"

void CUnit::Update(CLevel*, float dt) {
    age += dt;
    // A lifeTime of 0 means no limit.
    if (lifeTime > 0) {
        lifeTime -= dt;
        if (lifeTime <= 0) remove = true;
    }
}

int32_t CUnit::Pixel(float v) {
    constexpr float kLimit = 1 << 30;
    // The negated comparison is also true for NaN, which becomes 0.
    if (!(v > -kLimit)) return v != v ? 0 : -(1 << 30); // also NaN
    if (!(v < kLimit)) return 1 << 30;
    return static_cast<int32_t>(v);
}

tHitBox CUnit::GetHitBox() const {
    tHitBox box = hitBox;
    int32_t ix = Pixel(x);
    int32_t iy = Pixel(y);
    box.left += ix;
    box.right += ix;
    box.top += iy;
    box.bottom += iy;
    // Shifts by half the size, rounded: {0, 0, 10, 10} at x 100 spans 95 to 105.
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
