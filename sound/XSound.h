#pragma once
// XSound: the sound-effect service. Sounds are loaded once from WAV streams and played by id, each
// play on a free channel of its own so that an effect can overlap itself. Volumes are 0 to 100;
// every sound has a type whose master volume scales it (type 1 and 3: effects, type 2: the second
// group, any other type: silent).
//
// GetSoundService() returns the one instance of the program (a DXSound, created on first use).

#include "framework/EventQueue.h"
#include "framework/Service.h"
#include "framework/Stream.h"

#include <cstdint>

namespace Strata {

class XSound : public Nuvo::IGlobalEventListener, public Nuvo::Service {
  public:
    // Opens the audio output and creates channelCount channels (16 when 0). True also when there
    // is no audio device (the service stays disabled and everything is silent) and when the device
    // is held by another program (enabled, but loading and playing do nothing).
    virtual bool Initialize(Nuvo::IEnvironment* environment, int channelCount) = 0;
    // Stops everything, closes the audio output and forgets the sounds.
    virtual bool Shutdown() = 0;
    virtual bool IsEnabled() = 0;
    // True when sound really reaches a device: enabled and the device was not busy.
    virtual bool IsDeviceAvailable() = 0;
    virtual void SetTypeVolume(int type, int volume) = 0;
    virtual int GetTypeVolume(int type) = 0;
    // Reads a PCM WAV from the stream (which is closed afterwards) into a new sound; its id (1 and
    // up), or 0 when the stream is not open, the service cannot play, or the file is refused.
    virtual int LoadWave(Nuvo::IO::IIOStream& stream, bool positional, int type) = 0;
    virtual bool UnloadSound(int id) = 0;
    virtual int GetSoundCount() = 0;
    virtual bool HasSound(int id) = 0;
    virtual int GetChannelCount() = 0;
    // The first channel that is neither reserved nor sounding, or -1.
    virtual int FindFreeChannel() = 0;
    // PlayChannel(id, -1, startPosition, 100, 0, 0, false).
    virtual bool Play(int id, int startPosition = 0) = 0;
    // Plays sound `id` on `channel` (-1: a free one) from byte startPosition, with volume 0 to
    // 100, pan -100 (left) to 100 (right), frequency in Hz (0: the sound's own rate), looping or
    // once. False when the service cannot play, the id is unknown or no channel is free.
    virtual bool PlayChannel(int id, int channel, int startPosition, int volume, int pan, int frequency,
                             bool loop) = 0;
    virtual void StopChannel(int channel) = 0;
    // Stops every channel playing sound `id`.
    virtual void StopSound(int id) = 0;
    virtual void StopAll() = 0;
    // Status bits of the channel's buffer: 1 playing, 4 looping; 0 when silent or empty.
    virtual uint32_t GetChannelStatus(int channel) = 0;
};

// The program's sound service (thread-safe creation on first use).
XSound* GetSoundService();

} // namespace Strata
