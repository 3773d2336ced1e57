// musicgen: a small text tracker. Renders a song with its own synthesiser at 44.1 kHz stereo and
// encodes it to Ogg Vorbis with libvorbisenc. The same source always gives the same file.
//
// Usage: musicgen INPUT.song OUTPUT.ogg [OUTPUT.wav]
//   (the optional WAV is the uncompressed render, for checking the mix)
//
// Source format (one statement per line, a word starting with "#" begins a comment):
//
//   title Menu                 stored as the TITLE comment
//   tempo 90                   beats per minute
//   rows_per_beat 4            rows in one beat
//   echo 3 0.4                 tempo-synced ping-pong echo: delay in rows, feedback 0..0.9
//
//   instrument NAME [KEY]      KEY (lower-case word) lets a pattern trigger it alone, e.g. drums
//     wave square|saw|triangle|sine|noise
//     duty 0.5                 pulse width of square
//     pwm 0.3 0.15             pulse-width modulation: rate Hz, depth
//     env 0.01 0.2 0.6 0.3     attack s, decay s, sustain level, release s
//     vibrato 5 0.15 0.3       rate Hz, depth semitones, delay s
//     pitch 24 0.03            pitch drop: start offset in semitones, time constant s (drums, blips)
//     noise 0.5                white noise mixed into the oscillator (snares)
//     detune 8                 a second oscillator this many cents sharp
//     lowpass 2000 0.2 2 0.1   cutoff Hz, resonance 0..0.95, envelope octaves, envelope time s
//     highpass 200             one-pole high-pass cutoff Hz
//     volume 0.5
//     pan -0.3                 -1 left .. 1 right
//     echo 0.3                 send to the echo
//     note C2                  pitch used when triggered by its KEY
//   end
//
//   pattern NAME               tokens follow (any number of lines) until "end"; one token per row:
//     .        nothing new (the note goes on)
//     -        note off
//     C4 F#3 Bb2               a note with the current instrument; C4+E4+G4 plays a chord
//     k        the instrument whose KEY is k, at its own pitch
//     @name    selects the instrument for the following notes (takes no row)
//     any row token may end with /0.6 (velocity) and :4 (lasts 4 rows)
//   end
//
//   order                      one frame per line: a pattern per channel ("--" = silent),
//     [label:] p1 p2+5 p3 --   "+N"/"-N" transposes by semitones. Shorter patterns repeat to fill
//     loop                     the longest one (at least one is needed). "loop" marks where
//                              playback returns (default: the start).
//   end
//
// The song is rendered once more past its end so notes are cut exactly as they would be in the
// next pass; everything sounding past the end (releases, echo) is folded back onto the loop point,
// so the file loops without a gap or a click. The mix is normalised to a fixed loudness and a
// smooth look-ahead limiter keeps the peaks below -2 dBFS (the encoder may add a few tenths).
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
constexpr double kTargetRmsDb = -17.0; // loudness every track is normalised to
constexpr double kCeilingDb = -2.0;    // the limiter's ceiling (headroom for the encoder)
constexpr double kMaxSeconds = 900.0;  // longest song rendered (keeps memory bounded)
constexpr double kMaxTail = 10.0;      // seconds rendered past the end for releases and echo

enum class Wave { Square, Saw, Triangle, Sine, Noise };

struct Instrument {
    std::string name, key;
    Wave wave = Wave::Square;
    double duty = 0.5, pwmRate = 0, pwmDepth = 0;
    double attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.1;
    double vibRate = 0, vibDepth = 0, vibDelay = 0;
    double pitchStart = 0, pitchTime = 0.05;
    double noise = 0, detune = 0;
    double lpCutoff = 0, lpRes = 0, lpEnvOct = 0, lpEnvTime = 0.1, hpCutoff = 0;
    double volume = 0.5, pan = 0, echo = 0;
    int note = 60;
};

// One row event on one channel.
struct Cell {
    enum Kind { Empty, Off, Notes } kind = Empty;
    std::vector<int> notes; // MIDI note numbers
    const Instrument* ins = nullptr;
    bool fixedPitch = false; // triggered by key: ignores transposition
    double velocity = 1;
};

struct Pattern {
    std::vector<Cell> rows;
};

struct Slot {
    const Pattern* pattern = nullptr; // null: silent
    int transpose = 0;
};

struct Song {
    std::string title;
    double tempo = 120, rowsPerBeat = 4, echoRows = 0, echoFeedback = 0;
    std::map<std::string, std::unique_ptr<Instrument>> instruments;
    std::map<std::string, Instrument*> keys;
    std::map<std::string, Pattern> patterns;
    std::vector<std::vector<Slot>> frames;
    size_t loopFrame = 0;
    size_t channels = 0;
};

struct Error {
    std::string text;
};

[[noreturn]] void Throw(const std::string& file, int line, const std::string& what) {
    throw Error{file + ":" + std::to_string(line) + ": " + what};
}

double Number(const std::string& s, const std::string& file, int line) {
    try {
        size_t used = 0;
        double v = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(v)) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        Throw(file, line, "not a number: '" + s + "'");
    }
}

// Parses "C4", "F#3", "Bb2" into a MIDI note number (C4 = 60); -1 if it is not a note.
int ParseNote(const std::string& s) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return -1;
    int n = base[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#')
        n++, i++;
    else if (s[i] == 'b')
        n--, i++;
    if (i >= s.size()) return -1;
    bool neg = false;
    if (s[i] == '-') neg = true, i++;
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return -1;
    int octave = (s[i] - '0') * (neg ? -1 : 1);
    int midi = (octave + 1) * 12 + n;
    return midi >= 0 && midi < 128 ? midi : -1;
}

size_t FrameRows(const std::vector<Slot>& frame) {
    size_t rows = 0;
    for (const Slot& s : frame)
        if (s.pattern) rows = std::max(rows, s.pattern->rows.size());
    return std::max<size_t>(rows, 1);
}

Song Parse(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw Error{"cannot open " + file};
    Song song;
    enum class Block { None, Instrument, Pattern, Order } block = Block::None;
    Instrument* ins = nullptr;
    Pattern* pat = nullptr;
    const Instrument* current = nullptr;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        // "#" starts a comment at the start of a word only, so sharps such as C#4 stay notes.
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
                text.resize(i);
                break;
            }
        std::istringstream ls(text);
        std::vector<std::string> w;
        for (std::string t; ls >> t;)
            w.push_back(t);
        if (w.empty()) continue;
        auto num = [&](size_t i) {
            if (i >= w.size()) Throw(file, line, "'" + w[0] + "' needs more values");
            return Number(w[i], file, line);
        };
        if (w[0] == "end") {
            if (block == Block::None) Throw(file, line, "'end' without a block");
            block = Block::None;
            continue;
        }
        switch (block) {
        case Block::None:
            if (w[0] == "title") {
                song.title = text.substr(text.find("title") + 5);
                song.title.erase(0, song.title.find_first_not_of(" \t"));
            } else if (w[0] == "tempo") {
                song.tempo = std::clamp(num(1), 20.0, 400.0);
            } else if (w[0] == "rows_per_beat") {
                song.rowsPerBeat = std::clamp(num(1), 1.0, 16.0);
            } else if (w[0] == "echo") {
                song.echoRows = std::clamp(num(1), 0.0, 64.0);
                song.echoFeedback = std::clamp(num(2), 0.0, 0.9);
            } else if (w[0] == "instrument") {
                if (w.size() < 2) Throw(file, line, "instrument needs a name");
                if (song.instruments.count(w[1]))
                    Throw(file, line, "instrument '" + w[1] + "' defined twice");
                auto& p = song.instruments[w[1]];
                p = std::make_unique<Instrument>();
                ins = p.get();
                ins->name = w[1];
                if (w.size() > 2) {
                    ins->key = w[2];
                    if (ins->key == "-" || ins->key == "." || ParseNote(ins->key) >= 0 ||
                        song.keys.count(ins->key))
                        Throw(file, line, "key '" + ins->key + "' is not usable");
                    song.keys[ins->key] = ins;
                }
                block = Block::Instrument;
            } else if (w[0] == "pattern") {
                if (w.size() < 2) Throw(file, line, "pattern needs a name");
                if (song.patterns.count(w[1])) Throw(file, line, "pattern '" + w[1] + "' defined twice");
                pat = &song.patterns[w[1]];
                current = nullptr;
                block = Block::Pattern;
            } else if (w[0] == "order") {
                block = Block::Order;
            } else {
                Throw(file, line, "unknown statement '" + w[0] + "'");
            }
            break;
        case Block::Instrument: {
            const std::string& k = w[0];
            if (k == "wave") {
                if (w.size() < 2) Throw(file, line, "wave needs a name");
                static const std::map<std::string, Wave> waves = {{"square", Wave::Square},
                                                                  {"saw", Wave::Saw},
                                                                  {"triangle", Wave::Triangle},
                                                                  {"sine", Wave::Sine},
                                                                  {"noise", Wave::Noise}};
                auto it = waves.find(w[1]);
                if (it == waves.end()) Throw(file, line, "unknown wave '" + w[1] + "'");
                ins->wave = it->second;
            } else if (k == "duty")
                ins->duty = std::clamp(num(1), 0.05, 0.95);
            else if (k == "pwm")
                ins->pwmRate = num(1), ins->pwmDepth = std::clamp(num(2), 0.0, 0.45);
            else if (k == "env") {
                ins->attack = std::clamp(num(1), 0.001, 10.0);
                ins->decay = std::clamp(num(2), 0.001, 20.0);
                ins->sustain = std::clamp(num(3), 0.0, 1.0);
                ins->release = std::clamp(num(4), 0.005, 10.0);
            } else if (k == "vibrato")
                ins->vibRate = num(1), ins->vibDepth = num(2), ins->vibDelay = num(3);
            else if (k == "pitch")
                ins->pitchStart = num(1), ins->pitchTime = std::max(num(2), 0.001);
            else if (k == "noise")
                ins->noise = std::clamp(num(1), 0.0, 1.0);
            else if (k == "detune")
                ins->detune = num(1);
            else if (k == "lowpass") {
                ins->lpCutoff = std::clamp(num(1), 20.0, 20000.0);
                ins->lpRes = w.size() > 2 ? std::clamp(num(2), 0.0, 0.95) : 0;
                ins->lpEnvOct = w.size() > 3 ? num(3) : 0;
                ins->lpEnvTime = w.size() > 4 ? std::max(num(4), 0.001) : 0.1;
            } else if (k == "highpass")
                ins->hpCutoff = std::clamp(num(1), 10.0, 20000.0);
            else if (k == "volume")
                ins->volume = std::clamp(num(1), 0.0, 4.0);
            else if (k == "pan")
                ins->pan = std::clamp(num(1), -1.0, 1.0);
            else if (k == "echo")
                ins->echo = std::clamp(num(1), 0.0, 1.0);
            else if (k == "note") {
                if (w.size() < 2 || (ins->note = ParseNote(w[1])) < 0)
                    Throw(file, line, "note needs a pitch");
            } else
                Throw(file, line, "unknown instrument setting '" + k + "'");
            break;
        }
        case Block::Pattern:
            for (const std::string& tok : w) {
                if (tok[0] == '@') {
                    auto it = song.instruments.find(tok.substr(1));
                    if (it == song.instruments.end()) Throw(file, line, "unknown instrument '" + tok + "'");
                    current = it->second.get();
                    continue;
                }
                std::string body = tok;
                int rows = 1;
                double vel = 1;
                if (auto c = body.find(':'); c != std::string::npos) {
                    rows = static_cast<int>(Number(body.substr(c + 1), file, line));
                    if (rows < 1 || rows > 1024) Throw(file, line, "bad length in '" + tok + "'");
                    body.resize(c);
                }
                if (auto s = body.find('/'); s != std::string::npos) {
                    vel = std::clamp(Number(body.substr(s + 1), file, line), 0.0, 2.0);
                    body.resize(s);
                }
                Cell cell;
                cell.velocity = vel;
                if (body == ".") {
                    cell.kind = Cell::Empty;
                } else if (body == "-") {
                    cell.kind = Cell::Off;
                } else if (auto k = song.keys.find(body); k != song.keys.end()) {
                    cell.kind = Cell::Notes;
                    cell.ins = k->second;
                    cell.fixedPitch = true;
                    cell.notes.push_back(k->second->note);
                } else {
                    if (!current) Throw(file, line, "note '" + tok + "' before any @instrument");
                    cell.kind = Cell::Notes;
                    cell.ins = current;
                    std::stringstream parts(body);
                    for (std::string n; std::getline(parts, n, '+');) {
                        int midi = ParseNote(n);
                        if (midi < 0) Throw(file, line, "not a note or key: '" + tok + "'");
                        cell.notes.push_back(midi);
                    }
                }
                pat->rows.push_back(cell);
                for (int r = 1; r < rows; ++r)
                    pat->rows.push_back(Cell{});
            }
            break;
        case Block::Order: {
            if (w[0] == "loop") {
                song.loopFrame = song.frames.size();
                break;
            }
            std::vector<Slot> frame;
            for (size_t i = 0; i < w.size(); ++i) {
                if (i == 0 && w[i].back() == ':') continue; // a label
                Slot slot;
                if (w[i] != "--") {
                    std::string name = w[i];
                    if (auto p = name.find_first_of("+-", 1); p != std::string::npos) {
                        slot.transpose = static_cast<int>(Number(name.substr(p), file, line));
                        name.resize(p);
                    }
                    auto it = song.patterns.find(name);
                    if (it == song.patterns.end()) Throw(file, line, "unknown pattern '" + name + "'");
                    if (it->second.rows.empty()) Throw(file, line, "pattern '" + name + "' is empty");
                    slot.pattern = &it->second;
                }
                frame.push_back(slot);
            }
            if (std::none_of(frame.begin(), frame.end(), [](const Slot& s) { return s.pattern != nullptr; }))
                Throw(file, line, "an order line needs at least one pattern (a rest pattern for silence)");
            size_t longest = FrameRows(frame);
            for (const Slot& s : frame)
                if (s.pattern && longest % s.pattern->rows.size() != 0)
                    Throw(file, line,
                          "a pattern of " + std::to_string(s.pattern->rows.size()) +
                              " rows does not divide the frame's " + std::to_string(longest));
            if (song.channels == 0) song.channels = frame.size();
            if (frame.size() != song.channels)
                Throw(file, line, "every order line needs the same number of channels");
            song.frames.push_back(frame);
            break;
        }
        }
    }
    if (block != Block::None) Throw(file, line, "missing 'end'");
    if (song.frames.empty()) Throw(file, line, "the order list is empty");
    if (song.channels > 16) Throw(file, line, "too many channels");
    if (song.loopFrame >= song.frames.size()) Throw(file, line, "'loop' after the last frame");
    return song;
}

struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed | 1u) {}
    double Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967295.0) * 2.0 - 1.0;
    }
};

// Band-limited step correction (PolyBLEP) for the saw and square oscillators.
double Blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Voice {
    const Instrument* ins;
    double freq, velocity, gainL, gainR;
    double phase[2] = {0, 0.37};
    double t = 0, level = 0, relLevel = 0, relT = 0, decayValue = 1;
    bool released = false, done = false;
    double lpIc1 = 0, lpIc2 = 0, lpG = 0, lpK = 0, hpState = 0, hpA = 0, noiseHold = 0;
    Rng rng;
    Voice(const Instrument* i, int midi, double vel, uint32_t seed)
        : ins(i), freq(440.0 * std::exp2((midi - 69) / 12.0)), velocity(vel), rng(seed) {
        double angle = (ins->pan + 1) * kPi / 4; // constant-power pan
        gainL = std::cos(angle) * std::sqrt(2.0);
        gainR = std::sin(angle) * std::sqrt(2.0);
        if (ins->hpCutoff > 0) hpA = std::exp(-2 * kPi * ins->hpCutoff / kRate);
    }

    void Release() {
        if (!released) released = true, relT = 0, relLevel = level;
    }

    double Oscillator(int which, double f, double duty) {
        double dt = f / kRate;
        double& ph = phase[which];
        double out = 0;
        switch (ins->wave) {
        case Wave::Saw:
            out = 2 * ph - 1 - Blep(ph, dt);
            break;
        case Wave::Square: {
            out = ph < duty ? 1.0 : -1.0;
            out += Blep(ph, dt);
            double shifted = ph + 1 - duty;
            out -= Blep(shifted - std::floor(shifted), dt);
            break;
        }
        case Wave::Triangle:
            out = ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph;
            break;
        case Wave::Sine:
            out = std::sin(2 * kPi * ph);
            break;
        case Wave::Noise: {
            // Sample-and-hold noise: the note sets how often the value changes (its colour).
            double before = ph * 8;
            double after = (ph + dt) * 8;
            if (std::floor(after) != std::floor(before) || dt * 8 >= 1) noiseHold = rng.Next();
            out = noiseHold;
            break;
        }
        }
        ph += dt;
        ph -= std::floor(ph);
        return out;
    }

    // Renders this voice into the buffers from sample `from` for `count` samples.
    void Render(float* left, float* right, float* sendL, float* sendR, size_t count) {
        const Instrument& in = *ins;
        const double step = 1.0 / kRate;
        const double decayK = std::exp(-step / (in.decay / 4));
        const double releaseK = std::exp(-step / (in.release / 4));
        for (size_t i = 0; i < count; ++i) {
            // Envelope: linear attack, exponential decay to sustain, exponential release.
            if (released) {
                relT += step;
                relLevel *= releaseK;
                // A short linear fade on top keeps the very end smooth.
                double fade = std::clamp(1.0 - (relT - in.release) / 0.01, 0.0, 1.0);
                level = relLevel * fade;
                if (relT > in.release + 0.01 || relLevel < 1e-5) {
                    done = true;
                    return;
                }
            } else if (t < in.attack) {
                level = t / in.attack;
            } else {
                level = in.sustain + (1.0 - in.sustain) * decayValue;
                decayValue *= decayK;
            }
            double semis = 0;
            if (in.pitchStart != 0) semis += in.pitchStart * std::exp(-t / in.pitchTime);
            if (in.vibDepth != 0 && t > in.vibDelay) {
                double ramp = std::min(1.0, (t - in.vibDelay) / 0.25);
                semis += in.vibDepth * ramp * std::sin(2 * kPi * in.vibRate * (t - in.vibDelay));
            }
            double f = std::min(freq * std::exp2(semis / 12.0), kRate * 0.45);
            double duty = in.duty;
            if (in.pwmDepth > 0)
                duty = std::clamp(duty + in.pwmDepth * std::sin(2 * kPi * in.pwmRate * t), 0.05, 0.95);
            double s = Oscillator(0, f, duty);
            if (in.detune != 0) s = 0.5 * (s + Oscillator(1, f * std::exp2(in.detune / 1200.0), duty));
            if (in.noise > 0) s = s * (1 - in.noise) + rng.Next() * in.noise;

            if (in.lpCutoff > 0) {
                // Zero-delay state-variable low-pass; coefficients refreshed every 16 samples.
                if ((i & 15) == 0) {
                    double cutoff = in.lpCutoff * std::exp2(in.lpEnvOct * std::exp(-t / in.lpEnvTime));
                    cutoff = std::clamp(cutoff, 20.0, kRate * 0.45);
                    lpG = std::tan(kPi * cutoff / kRate);
                    lpK = 2.0 - 2.0 * in.lpRes;
                }
                double a1 = 1 / (1 + lpG * (lpG + lpK));
                double v1 = a1 * (lpIc1 + lpG * (s - lpIc2));
                double v2 = lpIc2 + lpG * v1;
                lpIc1 = 2 * v1 - lpIc1;
                lpIc2 = 2 * v2 - lpIc2;
                s = v2;
            }
            if (in.hpCutoff > 0) {
                hpState = (1 - hpA) * s + hpA * hpState;
                s -= hpState;
            }
            double out = s * level * in.volume * velocity;
            left[i] += static_cast<float>(out * gainL);
            right[i] += static_cast<float>(out * gainR);
            if (in.echo > 0) {
                sendL[i] += static_cast<float>(out * gainL * in.echo);
                sendR[i] += static_cast<float>(out * gainR * in.echo);
            }
            t += step;
        }
    }
};

struct Render {
    std::vector<float> left, right;
    size_t loopStart = 0, end = 0; // in samples
};

Render RenderSong(const Song& song) {
    const double rowSeconds = 60.0 / (song.tempo * song.rowsPerBeat);
    // Rows: a full pass, then the loop section again so that notes still sounding at the end are
    // cut exactly where the next pass would cut them.
    struct RowRef {
        const std::vector<Slot>* frame;
        size_t row;
    };
    std::vector<RowRef> rows;
    size_t loopRow = 0, passRows = 0;
    for (size_t f = 0; f < song.frames.size(); ++f) {
        if (f == song.loopFrame) loopRow = rows.size();
        for (size_t r = 0; r < FrameRows(song.frames[f]); ++r)
            rows.push_back({&song.frames[f], r});
    }
    passRows = rows.size();
    if (passRows * rowSeconds > kMaxSeconds) throw Error{"the song is longer than 15 minutes"};
    for (size_t i = loopRow; i < passRows; ++i)
        rows.push_back(rows[i]);

    auto rowStart = [&](size_t row) { return static_cast<size_t>(std::llround(row * rowSeconds * kRate)); };
    Render out;
    out.end = rowStart(passRows);
    out.loopStart = rowStart(loopRow);
    const size_t total = out.end + static_cast<size_t>(kMaxTail * kRate);
    out.left.assign(total, 0.f);
    out.right.assign(total, 0.f);
    std::vector<float> sendL(total, 0.f), sendR(total, 0.f);

    std::vector<std::vector<std::unique_ptr<Voice>>> channels(song.channels);
    uint32_t seed = 12345;
    for (size_t r = 0; r <= rows.size(); ++r) {
        const size_t from = rowStart(r);
        if (r < rows.size()) {
            const bool secondPass = r >= passRows;
            for (size_t c = 0; c < song.channels; ++c) {
                const Slot& slot = (*rows[r].frame)[c];
                if (!slot.pattern) {
                    // A silent slot ends what the channel was playing.
                    if (rows[r].row == 0)
                        for (auto& v : channels[c])
                            v->Release();
                    continue;
                }
                const Cell& cell = slot.pattern->rows[rows[r].row % slot.pattern->rows.size()];
                if (cell.kind == Cell::Empty) continue;
                for (auto& v : channels[c])
                    v->Release();
                if (cell.kind == Cell::Off || secondPass) continue;
                for (int n : cell.notes) {
                    int midi = std::clamp(n + (cell.fixedPitch ? 0 : slot.transpose), 0, 127);
                    channels[c].push_back(std::make_unique<Voice>(cell.ins, midi, cell.velocity, seed));
                    seed = seed * 1664525u + 1013904223u;
                }
            }
        }
        const size_t to = r < rows.size() ? rowStart(r + 1) : total;
        // Past the second pass nothing is cut any more: release what still holds so the tail ends.
        if (r == rows.size())
            for (auto& ch : channels)
                for (auto& v : ch)
                    v->Release();
        for (auto& ch : channels) {
            for (auto& v : ch)
                v->Render(&out.left[from], &out.right[from], &sendL[from], &sendR[from], to - from);
            std::erase_if(ch, [](const std::unique_ptr<Voice>& v) { return v->done; });
        }
    }

    // Ping-pong echo with a darkening feedback path.
    if (song.echoRows > 0) {
        const size_t d = static_cast<size_t>(std::llround(song.echoRows * rowSeconds * kRate));
        std::vector<float> dl(total, 0.f), dr(total, 0.f);
        double lpL = 0, lpR = 0;
        for (size_t n = 0; n < total; ++n) {
            double fbL = n >= d ? dr[n - d] : 0.0, fbR = n >= d ? dl[n - d] : 0.0;
            lpL += 0.35 * (fbL - lpL);
            lpR += 0.35 * (fbR - lpR);
            dl[n] = static_cast<float>(sendL[n] + song.echoFeedback * lpL);
            dr[n] = static_cast<float>(sendR[n] + song.echoFeedback * lpR);
            if (n >= d) {
                out.left[n] += dl[n - d];
                out.right[n] += dr[n - d];
            }
        }
    }

    // Fold everything past the end back onto the loop point.
    const size_t loopLen = out.end - out.loopStart;
    for (size_t n = out.end; n < total; ++n) {
        size_t k = out.loopStart + (n - out.end) % loopLen;
        out.left[k] += out.left[n];
        out.right[k] += out.right[n];
    }
    out.left.resize(out.end);
    out.right.resize(out.end);
    return out;
}

// Normalises to the target loudness, then applies a look-ahead limiter whose gain moves in
// straight ramps (no steps, so no clicks). The loop section is treated as a circle.
struct MasterStats {
    double mixRmsDb = 0, maxReductionDb = 0, limitedShare = 0;
};

MasterStats Master(Render& r) {
    const size_t n = r.end;
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += double(r.left[i]) * r.left[i] + double(r.right[i]) * r.right[i];
    const double rms = std::sqrt(sum / (2.0 * n));
    if (rms < 1e-9) throw Error{"the song renders to silence"};
    const double gain = std::pow(10.0, kTargetRmsDb / 20.0) / rms;
    MasterStats stats;
    stats.mixRmsDb = 20 * std::log10(rms);
    const double ceiling = std::pow(10.0, kCeilingDb / 20.0);
    std::vector<double> need(n);
    for (size_t i = 0; i < n; ++i) {
        double p = std::max(std::fabs(r.left[i]), std::fabs(r.right[i])) * gain;
        need[i] = p > ceiling ? ceiling / p : 1.0;
    }
    const double attackStep = 1.0 / (kRate * 0.01);  // full-scale gain change in 10 ms
    const double releaseStep = 1.0 / (kRate * 0.25); // recovery over 250 ms
    auto next = [&](size_t i) { return i + 1 < n ? i + 1 : r.loopStart; };
    // Backward pass: the gain starts falling before a peak arrives (twice round the loop to settle).
    std::vector<double> ahead = need;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = n; k-- > 0;)
            ahead[k] = std::min(need[k], ahead[next(k)] + attackStep);
    // Forward pass: slow recovery after a peak.
    std::vector<double> g(n, 1.0);
    double state = 1.0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = pass == 0 ? 0 : r.loopStart; k < n; ++k) {
            state = std::min(ahead[k], state + releaseStep);
            g[k] = state;
        }
    size_t limited = 0;
    for (size_t i = 0; i < n; ++i) {
        r.left[i] = static_cast<float>(r.left[i] * gain * g[i]);
        r.right[i] = static_cast<float>(r.right[i] * gain * g[i]);
        stats.maxReductionDb = std::max(stats.maxReductionDb, -20 * std::log10(g[i]));
        if (g[i] < 0.944) ++limited; // more than 0.5 dB
    }
    stats.limitedShare = double(limited) / double(n);
    return stats;
}

bool WriteOgg(const Render& r, const std::string& title, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.4f) != 0) {
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    if (!title.empty()) vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    if (r.loopStart > 0) {
        // The common loop-point tags, for players that honour them.
        vorbis_comment_add_tag(&vc, "LOOPSTART", std::to_string(r.loopStart).c_str());
        vorbis_comment_add_tag(&vc, "LOOPLENGTH", std::to_string(r.end - r.loopStart).c_str());
    }
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x56414E54); // fixed serial number: identical input gives identical files
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    bool ok = true;
    auto write = [&](const ogg_page& p) {
        ok = ok && std::fwrite(p.header, 1, p.header_len, f) == size_t(p.header_len) &&
             std::fwrite(p.body, 1, p.body_len, f) == size_t(p.body_len);
    };
    while (ogg_stream_flush(&os, &page))
        write(page);

    const size_t chunk = 4096;
    bool eos = false;
    for (size_t pos = 0; !eos;) {
        size_t count = std::min(chunk, r.end - pos);
        if (count == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            std::memcpy(buf[0], &r.left[pos], count * sizeof(float));
            std::memcpy(buf[1], &r.right[pos], count * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            pos += count;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page)) {
                    write(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (count == 0 && !eos) {
            while (ogg_stream_flush(&os, &page)) {
                write(page);
                if (ogg_page_eos(&page)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool WriteWav(const Render& r, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t x) {
        const char b[4] = {char(x), char(x >> 8), char(x >> 16), char(x >> 24)};
        f.write(b, 4);
    };
    auto u16 = [&](uint16_t x) {
        const char b[2] = {char(x), char(x >> 8)};
        f.write(b, 2);
    };
    const uint32_t bytes = static_cast<uint32_t>(r.end * 4);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (size_t i = 0; i < r.end; ++i) {
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(std::clamp(r.left[i], -1.f, 1.f) * 32767))));
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(std::clamp(r.right[i], -1.f, 1.f) * 32767))));
    }
    f.close();
    return !f.fail();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: musicgen INPUT.song OUTPUT.ogg [OUTPUT.wav]\n";
        return 2;
    }
    try {
        Song song = Parse(argv[1]);
        Render r = RenderSong(song);
        MasterStats stats = Master(r);
        // Write to a temporary name first so a failed run never leaves a half-written track.
        // The name is unique: several build folders may generate into the same program folder at once.
        const std::string tmp = std::string(argv[2]) + "." + std::to_string(std::random_device{}()) + ".tmp";
        if (!WriteOgg(r, song.title, tmp) || std::rename(tmp.c_str(), argv[2]) != 0) {
            std::remove(tmp.c_str());
            throw Error{std::string("cannot write ") + argv[2]};
        }
        if (argc == 4 && !WriteWav(r, argv[3])) throw Error{std::string("cannot write ") + argv[3]};
        std::printf("%s: %.1f s, loop at %.2f s, mix %.1f dB RMS before levelling, limiter: at most %.1f dB, "
                    "%.1f%% of the time over 0.5 dB\n",
                    argv[2], double(r.end) / kRate, double(r.loopStart) / kRate, stats.mixRmsDb,
                    stats.maxReductionDb, stats.limitedShare * 100);
    } catch (const Error& e) {
        std::cerr << "musicgen: " << e.text << "\n";
        return 1;
    }
    return 0;
}
