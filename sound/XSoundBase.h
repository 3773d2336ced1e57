#pragma once
// XSoundBase: what every sound service shares: the volume table that turns volumes 0 to 100 into
// attenuations in hundredths of a decibel, and the master volumes of the sound types.

#include "sound/XSound.h"

namespace Strata {

class XSoundBase : public XSound {
  public:
    XSoundBase();

    // Type 1 and 3 share the effect volume, type 2 has its own; other types cannot be set.
    void SetTypeVolume(int type, int volume) override;
    int GetTypeVolume(int type) override;

    // Global events need no handling by the sound service.
    void HandleGlobalEvent(const Nuvo::GlobalEvent&) override {}

    // Attenuation for a volume 0 to 100 (values outside are clamped).
    int VolumeToAttenuation(int volume) const;

    // Entry 0 is -10000 (silence); entry v is 1000 x log2(v / 100), rounded.
    int volumeTable[101];

  protected:
    int effectVolume = 100;
    int secondVolume = 100;
};

} // namespace Strata
