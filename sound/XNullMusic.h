#pragma once
// XNullMusic: the silent music service used when the music module is missing or unusable. Every
// call succeeds (LoadMusic and SetPosition excepted, which have nothing to load or move).

#include "sound/XMusic.h"

namespace Strata {

class XNullMusic : public XMusic {
  public:
    // The one instance, created on first use.
    static XNullMusic* Instance();

    bool Initialize(Nuvo::IEnvironment*) override { return true; }
    bool Release() override { return true; }
    bool Update() override { return true; }
    bool SetVolume(int) override { return true; }
    int GetVolume() override { return 0; }
    bool SetPosition(int) override { return false; }
    bool LoadMusic(const char*) override { return false; }
    bool Play(bool) override { return true; }
    void Stop() override {}
    bool Pause() override { return true; }
    bool Resume() override { return true; }
    bool IsPlaying() override { return true; }
};

} // namespace Strata
