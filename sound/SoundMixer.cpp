/*
 * Mixes voices into interleaved 16-bit stereo. Assign puts a shared buffer on a voice and resets
 * its state, so position, frequency, pan and volume have to be set after it; Play then marks the
 * voice for mixing. Mix adds the playing voices into a float accumulator and converts the sums at
 * the end. The operations on voices take mutex_, while Get and MixVoice take no lock and rely on
 * the caller holding it.
 */
#include "sound/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace Strata {

// The rate is a divisor in MixVoice, so zero or a negative value is replaced.
SoundMixer::SoundMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 44100) {}

void SoundMixer::SetVoiceCount(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.resize(static_cast<size_t>(std::max(0, count)));
}

SoundMixer::Voice* SoundMixer::Get(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return nullptr;
    return &voices_[static_cast<size_t>(voice)];
}

const SoundMixer::Voice* SoundMixer::Get(int voice) const {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return nullptr;
    return &voices_[static_cast<size_t>(voice)];
}

void SoundMixer::Assign(int voice, std::shared_ptr<const SoundBuffer> buffer) {
    std::shared_ptr<const SoundBuffer> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Voice* v = Get(voice);
        if (!v) return;
        old = std::move(v->buffer); // freed outside the lock
        *v = Voice{};
        // A buffer without frames counts as empty, which lets MixVoice compute frames - 1 without
        // wrapping.
        if (buffer && buffer->frames > 0) {
            v->frequency = static_cast<uint32_t>(buffer->sampleRate);
            v->buffer = std::move(buffer);
        }
    }
}

bool SoundMixer::SetPosition(int voice, uint32_t byteOffset) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Get(voice);
    if (!v || !v->buffer || byteOffset > v->buffer->Bytes()) return false;
    // Rounds down to a whole frame: with a block align of 4, byte 10 gives frame 2. An offset
    // equal to the buffer size is accepted and wraps to frame 0, because MixVoice reads a sample
    // before it tests for the end.
    uint32_t frame = byteOffset / static_cast<uint32_t>(v->buffer->blockAlign);
    if (frame >= v->buffer->frames) frame = 0;
    v->position = static_cast<uint64_t>(frame) << 32;
    return true;
}

bool SoundMixer::SetFrequency(int voice, uint32_t hz) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Get(voice);
    if (!v || !v->buffer) return false;
    // Replaced before the range check, so the buffer's own rate has to lie in the range too.
    if (hz == 0) hz = static_cast<uint32_t>(v->buffer->sampleRate);
    if (hz < MinFrequency || hz > MaxFrequency) return false;
    v->frequency = hz;
    return true;
}

bool SoundMixer::SetPan(int voice, int pan) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Get(voice);
    if (!v || !v->buffer || pan < PanLeft || pan > PanRight) return false;
    v->pan = pan;
    return true;
}

bool SoundMixer::SetVolume(int voice, int attenuation) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Get(voice);
    if (!v || !v->buffer || attenuation < MinVolume || attenuation > MaxVolume) return false;
    v->volume = attenuation;
    return true;
}

bool SoundMixer::Play(int voice, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Get(voice);
    if (!v || !v->buffer) return false;
    v->playing = true;
    v->loop = loop;
    return true;
}

void SoundMixer::Stop(int voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The position stays, so a later Play without a new Assign or SetPosition continues from here.
    if (Voice* v = Get(voice)) v->playing = false;
}

void SoundMixer::StopAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_)
        v.playing = false;
}

uint32_t SoundMixer::Status(int voice) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Voice* v = Get(voice);
    if (!v || !v->buffer || !v->playing) return 0;
    return StatusPlaying | (v->loop ? StatusLooping : 0);
}

float SoundMixer::Gain(int attenuation) {
    if (attenuation <= MinVolume) return 0.0f;
    if (attenuation >= 0) return 1.0f;
    // 2000 is 20 for amplitude decibels times 100 for hundredths: -600 gives 10^-0.3, about 0.5.
    return static_cast<float>(std::pow(10.0, attenuation / 2000.0));
}

void SoundMixer::MixVoice(Voice& v, float* acc, int frames) {
    const SoundBuffer& b = *v.buffer;
    const int16_t* s = b.samples.data();
    const uint64_t length = static_cast<uint64_t>(b.frames) << 32;
    // Source frames advanced per output frame, in 32.32 fixed point: 22050 Hz into 44100 Hz gives
    // 0x80000000, half a frame.
    const uint64_t step = (static_cast<uint64_t>(v.frequency) << 32) / static_cast<uint64_t>(outputRate_);
    const float gain = Gain(v.volume);
    // Pan only attenuates the opposite side: 600 halves the left and leaves the right at the
    // voice's gain.
    const float left = gain * (v.pan > 0 ? Gain(-v.pan) : 1.0f);
    const float right = gain * (v.pan < 0 ? Gain(v.pan) : 1.0f);
    const uint32_t last = b.frames - 1;
    uint64_t pos = v.position;
    constexpr float fracScale = 1.0f / 4294967296.0f;

    for (int i = 0; i < frames; ++i) {
        uint32_t index = static_cast<uint32_t>(pos >> 32);
        float t = static_cast<float>(pos & 0xFFFFFFFFu) * fracScale;
        // The frame after the last one is the first again when looping, else the last itself.
        uint32_t next = index < last ? index + 1 : (v.loop ? 0 : last);
        if (b.channels == 1) {
            float a = s[index], c = s[next];
            float x = a + (c - a) * t;
            acc[2 * i] += x * left;
            acc[2 * i + 1] += x * right;
        } else {
            float al = s[2 * index], cl = s[2 * next];
            float ar = s[2 * index + 1], cr = s[2 * next + 1];
            acc[2 * i] += (al + (cl - al) * t) * left;
            acc[2 * i + 1] += (ar + (cr - ar) * t) * right;
        }
        pos += step;
        if (pos >= length) {
            if (!v.loop) {
                v.playing = false;
                pos = 0;
                break;
            }
            // A modulo rather than one subtraction, as a step can pass a short buffer more than
            // once: 4.5 frames into a 2-frame loop lands at 0.5. The fraction survives, so the
            // loop keeps its pitch.
            pos %= length;
        }
    }
    v.position = pos;
}

void SoundMixer::Mix(int16_t* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Summing in float postpones clipping until all voices are in: two samples of 30000 make
    // 60000, which is clamped to 32767 below, where a 16-bit sum would wrap.
    accumulator_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (Voice& v : voices_)
        if (v.playing && v.buffer) MixVoice(v, accumulator_.data(), frames);
    for (size_t i = 0; i < accumulator_.size(); ++i) {
        float x = std::clamp(accumulator_[i], -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrint(x));
    }
}

} // namespace Strata
