#pragma once
// The software mixer behind the sound service. It keeps DirectSound's model: every loaded sound is
// one static buffer; playing puts a duplicate of that buffer (sharing its samples) on a voice with
// its own play position, frequency, pan, volume and loop flag. Volume and pan are attenuations in
// hundredths of a decibel (-10000 = silence, 0 = full). The output is interleaved 16-bit stereo at
// a fixed rate; each voice is resampled from its playback frequency with linear interpolation.
//
// All operations lock the mixer, so the main thread can start and stop voices while the audio
// thread mixes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Strata {

// The static buffer of a loaded sound: its frames as signed 16-bit samples (8-bit sounds are
// widened at load). Positions are given in bytes of the original format (`blockAlign` per frame).
struct SoundBuffer {
    int channels = 1; // 1 or 2
    int sampleRate = 22050;
    int bitsPerSample = 16;
    int blockAlign = 2;
    uint32_t frames = 0;
    std::vector<int16_t> samples; // frames x channels

    uint32_t Bytes() const { return frames * static_cast<uint32_t>(blockAlign); }
};

class SoundMixer {
  public:
    // Status bits a voice reports (DirectSound's values).
    static constexpr uint32_t StatusPlaying = 0x1;
    static constexpr uint32_t StatusLooping = 0x4;
    // The parameter ranges DirectSound accepts.
    static constexpr int MinVolume = -10000, MaxVolume = 0;
    static constexpr int PanLeft = -10000, PanRight = 10000;
    static constexpr uint32_t MinFrequency = 100, MaxFrequency = 200000;

    explicit SoundMixer(int outputRate = 44100);

    int OutputRate() const { return outputRate_; }
    // Sets the number of voices; voices beyond the new count are dropped.
    void SetVoiceCount(int count);

    // Puts a duplicate of `buffer` on the voice: stopped, at position 0, full volume, centred, at
    // the buffer's own rate. A null buffer empties the voice.
    void Assign(int voice, std::shared_ptr<const SoundBuffer> buffer);
    // Setters fail (false, nothing changed) for an empty voice or a value outside the range.
    bool SetPosition(int voice, uint32_t byteOffset);
    bool SetFrequency(int voice, uint32_t hz); // 0 = the buffer's own rate
    bool SetPan(int voice, int pan);
    bool SetVolume(int voice, int attenuation);
    bool Play(int voice, bool loop);
    void Stop(int voice);
    void StopAll();
    // StatusPlaying (and StatusLooping) while the voice sounds, 0 otherwise.
    uint32_t Status(int voice) const;

    // Mixes `frames` stereo frames of every playing voice into `out` (overwritten). Voices that
    // reach the end of a non-looping buffer stop.
    void Mix(int16_t* out, int frames);

    // Linear gain of an attenuation in hundredths of a decibel (-10000 and below give 0).
    static float Gain(int attenuation);

  private:
    struct Voice {
        std::shared_ptr<const SoundBuffer> buffer;
        uint64_t position = 0; // frames, 32.32 fixed point
        uint32_t frequency = 0;
        int pan = 0;
        int volume = 0;
        bool playing = false;
        bool loop = false;
    };
    Voice* Get(int voice);
    const Voice* Get(int voice) const;
    void MixVoice(Voice& v, float* acc, int frames);

    mutable std::mutex mutex_;
    int outputRate_;
    std::vector<Voice> voices_;
    std::vector<float> accumulator_;
};

} // namespace Strata
