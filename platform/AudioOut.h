#pragma once
// Sound output: a stream of interleaved signed 16-bit frames pulled from the caller's mixer.
// Several streams may be open at once (the effect mixer and the music module each open their
// own); each stream calls its pull function on an audio thread of the backend, so the pull
// function must guard whatever it shares with the main thread.
//
// Backends:
//  - sdl2: an SDL audio device per stream.
//  - headless: no device at all, unless a capture folder is set; then every stream writes what it
//    would have played into "<folder>/<stream name>.wav" (kept valid after every block written), so
//    tests can measure the sound. A capture stream is either pumped by the caller (Pump) or paced
//    by a thread of its own: in real time, or, when the platform clock runs virtual at the start,
//    by the virtual clock (so a headless run captures exactly its virtual duration).
//
// The audio backend follows the selected platform backend (platform/Platform.h). A module that
// carries its own copy of the platform layer cannot see that choice; it learns it from the
// process environment: VANTOR_AUDIO=headless selects the headless audio backend and, as long as
// SetAudioCapture was never called in that copy, VANTOR_AUDIO_CAPTURE=<folder> a real-time
// capture folder. GetAudioOut sets VANTOR_AUDIO itself when the program runs headless, so a module
// loaded later follows the program.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct AudioFormat {
    int sampleRate = 44100;
    int channels = 2;        // 1 or 2, interleaved
    int bufferFrames = 1024; // frames per pull
};

// Fills `frames` frames (frames x channels samples). Runs on the stream's audio thread, or on the
// caller's thread inside Pump.
using AudioPullFn = void (*)(void* user, int16_t* samples, int frames);

enum class AudioOpenResult {
    Ok,
    NoDevice, // no audio device or driver at all
    Busy,     // a device exists but another program holds it
    Failed,   // anything else (bad parameters)
};

class AudioStream {
  public:
    // Closing: once the destructor returns the pull function is never called again.
    virtual ~AudioStream() = default;
    // The format the pull function delivers (the backend converts to the device's own).
    virtual const AudioFormat& Format() const = 0;
    // Streams open paused; Start lets the backend pull, Pause stops pulling (output is silent).
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual bool IsStarted() const = 0;
    // Pulls `frames` frames at once on the calling thread, for streams the caller paces itself
    // (headless capture without real-time pacing). Returns the frames pulled; 0 for streams that
    // are paced by a device or a thread.
    virtual int Pump(int frames) = 0;
    // A short description of where the sound goes ("sdl2 pulseaudio", "capture /tmp/x/fx.wav").
    virtual std::string Describe() const = 0;
};

class AudioOut {
  public:
    virtual ~AudioOut() = default;
    // Opens a stream named `name` (a short plain word, e.g. "effects" or "music"). On failure
    // returns null and sets *result (and *error, when given) to the reason.
    virtual std::unique_ptr<AudioStream> Open(const std::string& name, const AudioFormat& wanted,
                                              AudioPullFn pull, void* user, AudioOpenResult* result = nullptr,
                                              std::string* error = nullptr) = 0;
};

// The audio output of the selected backend.
AudioOut& GetAudioOut();

// Headless backend: write every stream opened from now on into `folder` (created when missing);
// an empty folder means no device. With `realTime` each capture stream pulls on a thread of its
// own at the stream's sample rate; without, nothing is pulled until Pump is called.
void SetAudioCapture(const std::string& folder, bool realTime);
// Headless backend: while set, opening a stream fails as if another program held the device (to
// try the program's handling of a busy device).
void SetHeadlessAudioBusy(bool busy);

// The backends themselves (GetAudioOut chooses between them).
AudioOut& GetSdlAudioOut();
AudioOut& GetHeadlessAudioOut();

} // namespace platform
