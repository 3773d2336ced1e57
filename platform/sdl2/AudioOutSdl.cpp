// Audio streams over SDL audio devices: one device per stream, pulling through SDL's callback.
#include "platform/AudioOut.h"

#include <SDL.h>

#include <cctype>
#include <mutex>
#include <string>

namespace platform {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// SDL reports failures as text only. A device held by someone else shows up as EBUSY from the
// driver ("Device or resource busy"); everything else means there is no usable device.
AudioOpenResult Classify(const std::string& error) {
    std::string e = Lower(error);
    if (e.find("busy") != std::string::npos || e.find("in use") != std::string::npos)
        return AudioOpenResult::Busy;
    return AudioOpenResult::NoDevice;
}

class SdlAudioStream final : public AudioStream {
  public:
    SdlAudioStream(const AudioFormat& format, AudioPullFn pull, void* user)
        : format_(format), pull_(pull), user_(user) {}

    ~SdlAudioStream() override {
        // Closing waits for the callback thread, so no pull can run after this.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void SetDevice(SDL_AudioDeviceID device) { device_ = device; }

    const AudioFormat& Format() const override { return format_; }
    void Start() override {
        SDL_PauseAudioDevice(device_, 0);
        started_ = true;
    }
    void Pause() override {
        SDL_PauseAudioDevice(device_, 1);
        started_ = false;
    }
    bool IsStarted() const override { return started_; }
    int Pump(int) override { return 0; }
    std::string Describe() const override {
        const char* driver = SDL_GetCurrentAudioDriver();
        return std::string("sdl2 ") + (driver ? driver : "?");
    }

    static void SDLCALL Callback(void* self, Uint8* stream, int bytes) {
        auto* s = static_cast<SdlAudioStream*>(self);
        int frameBytes = s->format_.channels * static_cast<int>(sizeof(int16_t));
        s->pull_(s->user_, reinterpret_cast<int16_t*>(stream), bytes / frameBytes);
    }

  private:
    SDL_AudioDeviceID device_ = 0;
    AudioFormat format_;
    AudioPullFn pull_;
    void* user_;
    bool started_ = false;
};

class SdlAudioOut final : public AudioOut {
  public:
    std::unique_ptr<AudioStream> Open(const std::string& name, const AudioFormat& wanted, AudioPullFn pull,
                                      void* user, AudioOpenResult* result, std::string* error) override {
        (void)name;
        auto fail = [&](AudioOpenResult why, const std::string& text) {
            if (result) *result = why;
            if (error) *error = text;
            return nullptr;
        };
        if (!pull || wanted.sampleRate < 1000 || wanted.sampleRate > 384000 ||
            (wanted.channels != 1 && wanted.channels != 2) || wanted.bufferFrames < 64 ||
            wanted.bufferFrames > 32768)
            return fail(AudioOpenResult::Failed, "unsupported audio format");

        // Opening is serialised: SDL's device list and subsystem count are process-wide.
        std::lock_guard<std::mutex> lock(mutex_);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return fail(AudioOpenResult::NoDevice, std::string("no audio driver: ") + SDL_GetError());
        // The subsystem stays up until the process ends: starting it probes the drivers (ALSA's
        // device watch alone waits about 100 ms), which the next stream (the music's) need not
        // repeat when this one fails or closes.
        if (!held_ && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) held_ = true;
        // From here the stream owns one reference on the audio subsystem.
        auto stream = std::make_unique<SdlAudioStream>(wanted, pull, user);

        SDL_AudioSpec want{};
        want.freq = wanted.sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(wanted.channels);
        Uint16 samples = 64; // SDL wants a power of two
        while (samples < wanted.bufferFrames)
            samples = static_cast<Uint16>(samples * 2);
        want.samples = samples;
        want.callback = &SdlAudioStream::Callback;
        want.userdata = stream.get();
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device really runs at. The device opens
        // paused, so the callback cannot run before the stream is complete.
        SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            std::string why = SDL_GetError();
            return fail(Classify(why), "cannot open audio device: " + why);
        }
        stream->SetDevice(device);
        if (result) *result = AudioOpenResult::Ok;
        return stream;
    }

    ~SdlAudioOut() override {
        if (held_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

  private:
    std::mutex mutex_;
    bool held_ = false;
};

} // namespace

AudioOut& GetSdlAudioOut() {
    static SdlAudioOut out;
    return out;
}

} // namespace platform
