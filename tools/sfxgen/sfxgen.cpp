// sfxgen: a small sfxr-style sound-effect synthesiser.
//
// Reads a text file of synthesis parameters and writes a 16-bit PCM mono WAV file whose 16-byte
// "fmt " chunk is followed directly by the "data" chunk (the only layout the game's loader takes).
//
// Usage: sfxgen INPUT.sfx OUTPUT.wav
//
// File format: one setting per line, "#" starts a comment. Global settings come first:
//   rate 44100|22050     sample rate
//   peak -3              peak level of the result in dBFS (the mix is normalised to it)
//   length 0.8           optional total length in seconds (default: until every voice has ended)
// then one or more voices, each between "voice" and "end", mixed together:
//   wave square|saw|sine|triangle|noise
//   delay 0.1            start time of this voice in seconds
//   freq 440             start frequency in Hz
//   freq_min 60          the slide stops here
//   slide -2             frequency slide in octaves per second
//   slide_accel 0        change of the slide per second
//   vibrato 6 0.3        rate in Hz, depth in semitones
//   duty 0.5             pulse width of the square wave
//   duty_sweep 0         change of the duty per second
//   arp 1.5 0.08         frequency multiplier applied once after the given time
//   repeat 0             restart pitch, slide, duty and arp every N seconds (0: never)
//   attack 0.01          envelope: attack, sustain, decay in seconds
//   sustain 0.1
//   decay 0.2
//   punch 0.3            extra level at the start of the sustain, fading to 1
//   lowpass 4000 0.2 0   cutoff Hz, resonance 0..0.9, cutoff sweep in octaves per second
//   highpass 100 0       cutoff Hz, cutoff sweep in octaves per second
//   volume 1             level of this voice in the mix
//   seed 1               noise generator seed
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kOversample = 8;

enum class Wave { Square, Saw, Sine, Triangle, Noise };

struct Voice {
    Wave wave = Wave::Square;
    double delay = 0, freq = 440, freqMin = 20, slide = 0, slideAccel = 0;
    double vibRate = 0, vibDepth = 0, duty = 0.5, dutySweep = 0;
    double arpMult = 1, arpTime = 0, repeat = 0;
    double attack = 0.0, sustain = 0.1, decay = 0.2, punch = 0;
    double lpCutoff = 0, lpRes = 0, lpSweep = 0, hpCutoff = 0, hpSweep = 0;
    double volume = 1;
    uint32_t seed = 1;
};

struct Effect {
    int rate = 44100;
    double peakDb = -3;
    double length = 0;
    std::vector<Voice> voices;
};

// Small deterministic generator (xorshift32), so output never depends on the C library.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    double Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967295.0) * 2.0 - 1.0;
    }
};

bool Fail(const std::string& file, int line, const std::string& what) {
    std::cerr << file << ":" << line << ": " << what << "\n";
    return false;
}

bool Parse(const std::string& file, Effect& fx) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "sfxgen: cannot open " << file << "\n";
        return false;
    }
    std::string text;
    int lineNo = 0;
    Voice* v = nullptr;
    while (std::getline(in, text)) {
        ++lineNo;
        if (auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream ls(text);
        std::string key;
        if (!(ls >> key)) continue;
        std::vector<double> n;
        std::string word;
        if (key == "wave") {
            if (!v) return Fail(file, lineNo, "wave outside a voice");
            ls >> word;
            if (word == "square")
                v->wave = Wave::Square;
            else if (word == "saw")
                v->wave = Wave::Saw;
            else if (word == "sine")
                v->wave = Wave::Sine;
            else if (word == "triangle")
                v->wave = Wave::Triangle;
            else if (word == "noise")
                v->wave = Wave::Noise;
            else
                return Fail(file, lineNo, "unknown wave '" + word + "'");
            continue;
        }
        double x;
        while (ls >> x)
            n.push_back(x);
        if (!ls.eof()) return Fail(file, lineNo, "bad number after '" + key + "'");
        auto need = [&](size_t count) {
            if (n.size() < count) {
                Fail(file, lineNo, "'" + key + "' needs " + std::to_string(count) + " value(s)");
                return false;
            }
            return true;
        };
        if (key == "voice") {
            fx.voices.emplace_back();
            v = &fx.voices.back();
            continue;
        }
        if (key == "end") {
            v = nullptr;
            continue;
        }
        if (!v) {
            if (key == "rate" && need(1)) {
                fx.rate = static_cast<int>(n[0]);
                if (fx.rate != 44100 && fx.rate != 22050)
                    return Fail(file, lineNo, "rate must be 44100 or 22050");
            } else if (key == "peak" && need(1)) {
                fx.peakDb = std::min(n[0], -1.0);
            } else if (key == "length" && need(1)) {
                fx.length = std::clamp(n[0], 0.0, 10.0);
            } else {
                return Fail(file, lineNo, "unknown or incomplete setting '" + key + "'");
            }
            continue;
        }
        bool ok = true;
        if (key == "delay")
            ok = need(1) && (v->delay = std::clamp(n[0], 0.0, 10.0), true);
        else if (key == "freq")
            ok = need(1) && (v->freq = std::clamp(n[0], 1.0, 20000.0), true);
        else if (key == "freq_min")
            ok = need(1) && (v->freqMin = std::clamp(n[0], 1.0, 20000.0), true);
        else if (key == "slide")
            ok = need(1) && (v->slide = n[0], true);
        else if (key == "slide_accel")
            ok = need(1) && (v->slideAccel = n[0], true);
        else if (key == "vibrato")
            ok = need(2) && (v->vibRate = n[0], v->vibDepth = n[1], true);
        else if (key == "duty")
            ok = need(1) && (v->duty = std::clamp(n[0], 0.02, 0.98), true);
        else if (key == "duty_sweep")
            ok = need(1) && (v->dutySweep = n[0], true);
        else if (key == "arp")
            ok = need(2) && (v->arpMult = std::clamp(n[0], 0.05, 20.0), v->arpTime = n[1], true);
        else if (key == "repeat")
            ok = need(1) && (v->repeat = std::max(0.0, n[0]), true);
        else if (key == "attack")
            ok = need(1) && (v->attack = std::clamp(n[0], 0.0, 10.0), true);
        else if (key == "sustain")
            ok = need(1) && (v->sustain = std::clamp(n[0], 0.0, 10.0), true);
        else if (key == "decay")
            ok = need(1) && (v->decay = std::clamp(n[0], 0.0, 10.0), true);
        else if (key == "punch")
            ok = need(1) && (v->punch = std::clamp(n[0], 0.0, 4.0), true);
        else if (key == "lowpass")
            ok = need(3) &&
                 (v->lpCutoff = n[0], v->lpRes = std::clamp(n[1], 0.0, 0.9), v->lpSweep = n[2], true);
        else if (key == "highpass")
            ok = need(2) && (v->hpCutoff = n[0], v->hpSweep = n[1], true);
        else if (key == "volume")
            ok = need(1) && (v->volume = n[0], true);
        else if (key == "seed")
            ok = need(1) && (v->seed = static_cast<uint32_t>(n[0]), true);
        else
            return Fail(file, lineNo, "unknown setting '" + key + "'");
        if (!ok) return false;
    }
    if (fx.voices.empty()) return Fail(file, lineNo, "no voice defined");
    return true;
}

double VoiceLength(const Voice& v) {
    return v.delay + v.attack + v.sustain + v.decay;
}

// Renders one voice into out (mixed in), at the output rate, using kOversample sub-samples.
void Render(const Voice& v, int rate, std::vector<double>& out) {
    const double subRate = static_cast<double>(rate) * kOversample;
    const double dt = 1.0 / subRate;
    const double total = v.attack + v.sustain + v.decay;
    const size_t start = static_cast<size_t>(v.delay * rate);
    const size_t count = static_cast<size_t>(std::ceil(total * rate));
    Rng rng(v.seed);

    double freq = v.freq, slide = v.slide, duty = v.duty, arpMult = v.arpMult;
    double phase = 0, noiseValue = rng.Next(), t = 0, sinceRepeat = 0;
    double lpLow = 0, lpBand = 0, lpCut = v.lpCutoff, hpCut = v.hpCutoff, hpPrevIn = 0, hpOut = 0;
    const double nyquistGuard = subRate * 0.45;

    for (size_t i = 0; i < count && start + i < out.size(); ++i) {
        double acc = 0;
        for (int s = 0; s < kOversample; ++s, t += dt, sinceRepeat += dt) {
            if (v.repeat > 0 && sinceRepeat >= v.repeat) {
                sinceRepeat = 0;
                freq = v.freq;
                slide = v.slide;
                duty = v.duty;
                arpMult = v.arpMult;
            }
            // Pitch: slide (octaves per second), one arpeggio step, vibrato.
            slide += v.slideAccel * dt;
            freq *= std::exp2(slide * dt);
            freq = std::clamp(freq, v.freqMin, 20000.0);
            if (arpMult != 1 && sinceRepeat >= v.arpTime && v.arpTime > 0) {
                freq *= arpMult;
                arpMult = 1;
            }
            double f = freq;
            if (v.vibDepth != 0) f *= std::exp2(v.vibDepth / 12.0 * std::sin(2 * kPi * v.vibRate * t));
            duty = std::clamp(duty + v.dutySweep * dt, 0.02, 0.98);

            double prev = phase;
            phase += f * dt;
            if (phase >= 1) phase -= std::floor(phase);
            double sample = 0;
            switch (v.wave) {
            case Wave::Square:
                sample = phase < duty ? 1.0 : -1.0;
                break;
            case Wave::Saw:
                sample = 2 * phase - 1;
                break;
            case Wave::Sine:
                sample = std::sin(2 * kPi * phase);
                break;
            case Wave::Triangle:
                sample = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
                break;
            case Wave::Noise:
                // Sample-and-hold noise, refreshed 32 times per period as in sfxr: the pitch sets its colour.
                if (std::floor(phase * 32) != std::floor(prev * 32) || phase < prev) noiseValue = rng.Next();
                sample = noiseValue;
                break;
            }

            // Resonant low-pass (state-variable) and one-pole high-pass, both with cutoff sweeps.
            if (v.lpCutoff > 0) {
                lpCut = std::clamp(lpCut * std::exp2(v.lpSweep * dt), 20.0, nyquistGuard);
                double fc = 2 * std::sin(kPi * std::min(lpCut, subRate / 6) / subRate);
                double q = 1.0 - v.lpRes;
                lpLow += fc * lpBand;
                double high = sample - lpLow - q * lpBand;
                lpBand += fc * high;
                sample = lpLow;
            }
            if (v.hpCutoff > 0) {
                hpCut = std::clamp(hpCut * std::exp2(v.hpSweep * dt), 10.0, nyquistGuard);
                double rc = 1.0 / (2 * kPi * hpCut);
                double a = rc / (rc + dt);
                hpOut = a * (hpOut + sample - hpPrevIn);
                hpPrevIn = sample;
                sample = hpOut;
            }

            // Envelope: attack, sustain (with punch), decay.
            double env;
            if (t < v.attack)
                env = t / v.attack;
            else if (t < v.attack + v.sustain)
                env = 1 + v.punch * (1 - (t - v.attack) / std::max(v.sustain, 1e-9));
            else if (t < total)
                env = 1 - (t - v.attack - v.sustain) / std::max(v.decay, 1e-9);
            else
                env = 0;
            acc += sample * env;
        }
        out[start + i] += acc / kOversample * v.volume;
    }
}

bool WriteWav(const std::string& path, int rate, const std::vector<int16_t>& pcm) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    auto u32 = [&](uint32_t x) {
        const char b[4] = {char(x), char(x >> 8), char(x >> 16), char(x >> 24)};
        f.write(b, 4);
    };
    auto u16 = [&](uint16_t x) {
        const char b[2] = {char(x), char(x >> 8)};
        f.write(b, 2);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4);
    u32(4 + 8 + 16 + 8 + dataBytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);                               // PCM
    u16(1);                               // mono
    u32(static_cast<uint32_t>(rate));     // sample rate
    u32(static_cast<uint32_t>(rate) * 2); // byte rate
    u16(2);                               // block align
    u16(16);                              // bits per sample
    f.write("data", 4);
    u32(dataBytes);
    for (int16_t s : pcm)
        u16(static_cast<uint16_t>(s));
    f.close();
    return !f.fail();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: sfxgen INPUT.sfx OUTPUT.wav\n";
        return 2;
    }
    Effect fx;
    if (!Parse(argv[1], fx)) return 1;

    double length = fx.length;
    if (length <= 0)
        for (const Voice& v : fx.voices)
            length = std::max(length, VoiceLength(v));
    length = std::clamp(length, 0.01, 10.0);
    std::vector<double> mix(static_cast<size_t>(length * fx.rate), 0.0);
    for (const Voice& v : fx.voices)
        Render(v, fx.rate, mix);

    // Remove any DC offset, fade the last 5 ms so the effect never ends on a step, then normalise.
    double mean = 0;
    for (double s : mix)
        mean += s;
    mean /= static_cast<double>(mix.size());
    for (double& s : mix)
        s -= mean;
    const size_t fade = std::min(mix.size(), static_cast<size_t>(fx.rate * 0.005));
    for (size_t i = 0; i < fade; ++i)
        mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
    double peak = 0;
    for (double s : mix)
        peak = std::max(peak, std::fabs(s));
    if (peak < 1e-9) {
        std::cerr << "sfxgen: " << argv[1] << " renders to silence\n";
        return 1;
    }
    const double gain = std::pow(10.0, fx.peakDb / 20.0) / peak;
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32767.0));

    // Written under a temporary name first so a failed run never leaves a half-written file.
    // The name is unique: several build folders may generate into the same program folder at once.
    const std::string tmp = std::string(argv[2]) + "." + std::to_string(std::random_device{}()) + ".tmp";
    if (!WriteWav(tmp, fx.rate, pcm) || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::remove(tmp.c_str());
        std::cerr << "sfxgen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
