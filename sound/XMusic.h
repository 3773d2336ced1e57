#pragma once
// XMusic: the music service. One looping track at a time, played by the music module (tunara.so),
// which hands the program its XMusic object through its exported C function GetInterface. The
// operations keep this order (the module and the program are built from this header, and the
// program calls the module only through these slots):
//   after the eight service operations: Initialize, Release, Update, SetVolume, GetVolume,
//   SetPosition, LoadMusic, Play, Stop, Pause, Resume, IsPlaying.
// When the module is missing, XNullMusic (sound/XNullMusic.h) answers instead, silently.

#include "framework/Service.h"

namespace Strata {

class XMusic : public Nuvo::Service {
  public:
    // Ready to play; false makes the program drop the module.
    virtual bool Initialize(Nuvo::IEnvironment* environment) = 0;
    // Stops playing and frees every thread, device and file; called before the module is unloaded.
    virtual bool Release() = 0;
    // Slot 10. Its meaning is not fixed between modules, so the program never calls it.
    virtual bool Update() = 0;
    // Volume 0 to 100 (the game sets 70).
    virtual bool SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;
    // Moves the current track to a time in milliseconds.
    virtual bool SetPosition(int milliseconds) = 0;
    // Replaces the current track (which stops) by the Ogg Vorbis file at `path`; false when the file
    // cannot be played (missing, truncated or not Vorbis), leaving silence.
    virtual bool LoadMusic(const char* path) = 0;
    // Starts the loaded track from its beginning; with `loop` it repeats until Stop.
    virtual bool Play(bool loop) = 0;
    // Stops at once.
    virtual void Stop() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool IsPlaying() = 0;
};

// The music module's export: returns the module's XMusic object (owned by the module).
using GetInterfaceFn = XMusic* (*)();
constexpr const char* MusicModuleExport = "GetInterface";

} // namespace Strata
