// Resampling the decoded frames to the output rate: the part of OggTrack that every decoder shares.
#include "modules/tunara/OggTrack.h"

#include <algorithm>

namespace tunara {

int OggTrack::Render(float* out, int frames) {
    int produced = 0;
    while (produced < frames) {
        size_t available = fifo_.size() / 2 - fifoStart_;
        size_t index = static_cast<size_t>(phase_);
        if (index + 1 >= available) {
            if (Decode()) continue;
            // The very last frame has no successor; play it as it is.
            if (index < available) {
                const float* a = &fifo_[(fifoStart_ + index) * 2];
                out[2 * produced] = a[0];
                out[2 * produced + 1] = a[1];
                ++produced;
                phase_ = static_cast<double>(available);
            }
            break;
        }
        float t = static_cast<float>(phase_ - static_cast<double>(index));
        const float* a = &fifo_[(fifoStart_ + index) * 2];
        out[2 * produced] = a[0] + (a[2] - a[0]) * t;
        out[2 * produced + 1] = a[1] + (a[3] - a[1]) * t;
        ++produced;
        phase_ += step_;
        size_t consumed = std::min(static_cast<size_t>(phase_), available);
        if (consumed > 0) {
            fifoStart_ += consumed;
            phase_ -= static_cast<double>(consumed);
        }
        // Drop consumed frames now and then so the buffer stays small.
        if (fifoStart_ > 8192) {
            fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(fifoStart_ * 2));
            fifoStart_ = 0;
        }
    }
    return produced;
}

} // namespace tunara
