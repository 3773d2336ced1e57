/*
 * Builds the volume table once at construction and keeps the two master volumes.
 */
#include "sound/XSoundBase.h"

#include <algorithm>
#include <cmath>

namespace Strata {

XSoundBase::XSoundBase() {
    // The logarithm has no finite value at 0, so this entry is set by hand; volume 50 gives -1000.
    volumeTable[0] = -10000;
    for (int v = 1; v <= 100; ++v)
        volumeTable[v] = static_cast<int>(std::lround(1000.0 * std::log2(v / 100.0)));
}

void XSoundBase::SetTypeVolume(int type, int volume) {
    volume = std::clamp(volume, 0, 100);
    if (type == 1 || type == 3)
        effectVolume = volume;
    else if (type == 2)
        secondVolume = volume;
}

int XSoundBase::GetTypeVolume(int type) {
    if (type == 1 || type == 3) return effectVolume;
    if (type == 2) return secondVolume;
    return 0;
}

int XSoundBase::VolumeToAttenuation(int volume) const {
    return volumeTable[std::clamp(volume, 0, 100)];
}

} // namespace Strata
