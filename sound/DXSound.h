#pragma once
// DXSound: the sound service over our software mixer and the platform's audio output. It keeps
// the model of a DirectSound program: one static buffer per loaded WAV, and a duplicate of it on
// a channel for every play.

#include "framework/DebugService.h"
#include "platform/AudioOut.h"
#include "sound/SoundMixer.h"
#include "sound/WaveFile.h"
#include "sound/XSoundBase.h"

#include <map>
#include <memory>
#include <vector>

namespace Strata {

class DXSound : public XSoundBase {
  public:
    // Error code reported when the mixer refuses a parameter (DirectSound's DSERR_INVALIDPARAM).
    static constexpr uint32_t InvalidParam = 0x80070057;

    struct SoundRecord {
        int volume = 100;
        WaveFormat format;
        int type = 1;
        uint32_t length = 0; // bytes
        bool positional = false;
        std::shared_ptr<const SoundBuffer> buffer; // the static buffer
    };
    struct ChannelRecord {
        int volume = 100; // 0 to 100, as started
        int pan = 0;
        int frequency = 0;
        bool loop = false;
        int soundId = 0;
        bool hasBuffer = false; // a duplicate sits on the channel's mixer voice
        bool reserved = false;
    };

    DXSound();
    ~DXSound() override;
    DXSound(const DXSound&) = delete;
    DXSound& operator=(const DXSound&) = delete;

    bool Initialize(Nuvo::IEnvironment* environment, int channelCount) override;
    bool Shutdown() override;
    bool IsEnabled() override { return enabled; }
    bool IsDeviceAvailable() override { return enabled && !deviceBusy && stream != nullptr; }
    int LoadWave(Nuvo::IO::IIOStream& stream, bool positional, int type) override;
    bool UnloadSound(int id) override;
    int GetSoundCount() override { return static_cast<int>(sounds.size()); }
    bool HasSound(int id) override { return sounds.count(id) != 0; }
    int GetChannelCount() override { return static_cast<int>(channels.size()); }
    int FindFreeChannel() override;
    bool Play(int id, int startPosition = 0) override;
    bool PlayChannel(int id, int channel, int startPosition, int volume, int pan, int frequency,
                     bool loop) override;
    void StopChannel(int channel) override;
    void StopSound(int id) override;
    void StopAll() override;
    uint32_t GetChannelStatus(int channel) override;

    bool IsDeviceBusy() const { return deviceBusy; }
    const ChannelRecord* GetChannel(int channel) const;
    const SoundRecord* GetSound(int id) const;
    // The mixer and the output stream (null while disabled), for tools and tests.
    SoundMixer& GetMixer() { return mixer; }
    platform::AudioStream* GetAudioStream() { return stream.get(); }

    // Output format of the mixer.
    static constexpr int OutputRate = 44100;

  private:
    static void Pull(void* self, int16_t* samples, int frames);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ReleaseChannel(int channel);

    bool enabled = false;
    bool deviceBusy = false;
    std::vector<ChannelRecord> channels;
    std::map<int, SoundRecord> sounds;
    Nuvo::IEnvironment* env = nullptr;
    Nuvo::IDebugService* logger = nullptr;
    Nuvo::IEventQueue* globalQueue = nullptr;
    Nuvo::IService* windowService = nullptr;
    bool listening = false;

    SoundMixer mixer{OutputRate};
    // Declared after the mixer: the stream is closed (no more pulls) before the mixer goes.
    std::unique_ptr<platform::AudioStream> stream;
};

} // namespace Strata
