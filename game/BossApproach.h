#pragma once
// Every boss first drifts left by a fixed distance before it attacks.

#include <algorithm>

// Moves x left by min(approach, 20 * dt) and uses up that much of the approach.
inline void BossApproachStep(float& approach, float& x, float dt) {
    float step = std::min(approach, 20.0f * dt);
    x -= step;
    approach -= step;
}
