// The shipped sounds: every effect is accepted by the sound service's WAV loader, every track is
// accepted by the music module, and the measurements the content promises hold (levels, lengths,
// loudness match between tracks, a seamless loop). Also the generators' determinism and errors.
#include "framework/FileStream.h"
#include "platform/AudioOut.h"
#include "platform/Module.h"
#include "sound/DXSound.h"
#include "sound/WaveFile.h"
#include "sound/XMusic.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The trailing slash lets the tests append a bare name and an extension directly.
const std::string kSounds = std::string(VANTOR_PROGRAM_DIR) + "/sounds/";

// A file that cannot be opened gives an empty vector rather than an error, because the iterator of
// a failed stream equals the end iterator at once. Callers have to check the size before they
// index into the result.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Reads four bytes, lowest first: 44 AC 00 00 gives 0xAC44, which is 44100. The top byte is cast
// to unsigned before the shift, since a byte of 0x80 or more would otherwise be shifted into the
// sign bit of an int. There is no bounds check, so at + 3 must lie inside the vector.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// The result is unsigned. The level measurement below casts it to int16_t to get a signed sample.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Full scale (1.0) is 0 dB and half of it about -6 dB. Zero gives minus infinity, which passes an
// upper limit but fails every lower limit, so silence is caught by the checks that ask for a
// minimum level.
double Db(double amplitude) {
    return 20 * std::log10(amplitude);
}

// The name has no folder or extension, and both limits are inclusive.
struct Effect {
    const char* name;
    double minSeconds, maxSeconds;
};

// The six effects with the lengths they are made for.
const Effect kEffects[] = {
    {"bigexp", 0.6, 1.0}, {"expsmall", 0.1, 0.3},  {"extra", 0.2, 0.8},
    {"shot", 0.04, 0.2},  {"leveldone", 1.2, 1.8}, {"dead", 0.5, 1.5},
};

// Checks the header at fixed offsets, then hands the same bytes to the real reader, then measures
// the samples. Conditions that later steps build on are ASSERTs and end the test; the others are
// EXPECTs, so one run can show several wrong fields.
TEST(ContentSounds, EveryEffectHasTheLoaderLayoutAndSensibleLevels) {
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.name);
        std::vector<uint8_t> b = ReadAll(kSounds + e.name + ".wav");
        // The header takes 44 bytes, so this makes the fixed offsets below readable. A missing
        // file stops here too, as an empty vector.
        ASSERT_GT(b.size(), 44u);
        // "RIFF" size "WAVEfmt " 16 <PCM mono 16-bit> "data" directly after.
        EXPECT_EQ(0, std::memcmp(b.data(), "RIFF", 4));
        // The RIFF size does not count the tag and the size field themselves, hence 8 less than
        // the file.
        EXPECT_EQ(b.size() - 8, Le32(b, 4));
        EXPECT_EQ(0, std::memcmp(b.data() + 8, "WAVEfmt ", 8));
        EXPECT_EQ(16u, Le32(b, 16));
        EXPECT_EQ(1, Le16(b, 20)); // PCM
        EXPECT_EQ(1, Le16(b, 22)); // mono
        const uint32_t rate = Le32(b, 24);
        EXPECT_TRUE(rate == 44100 || rate == 22050) << rate;
        // Bytes per second: one channel of two bytes per sample, so 44100 becomes 88200.
        EXPECT_EQ(rate * 2, Le32(b, 28));
        EXPECT_EQ(2, Le16(b, 32));
        EXPECT_EQ(16, Le16(b, 34));
        EXPECT_EQ(0, std::memcmp(b.data() + 36, "data", 4));
        // The data must reach exactly to the end of the file, so no further chunk may follow it.
        // The loop below depends on this, as it takes everything after byte 44 as samples.
        ASSERT_EQ(b.size() - 44, Le32(b, 40));

        // The sound service's reader takes it as it is.
        Strata::MemoryWaveSource source(b.data(), b.size());
        Strata::WaveFormat format;
        std::shared_ptr<Strata::SoundBuffer> buffer;
        std::string detail;
        EXPECT_EQ(Strata::WaveError::None, Strata::ReadWave(source, format, buffer, &detail)) << detail;

        // Audible, within -1 dBFS, and about as long as intended.
        const size_t n = (b.size() - 44) / 2;
        double peak = 0, sum = 0;
        for (size_t i = 0; i < n; ++i) {
            // The cast restores the sign: bytes 00 80 read as 0x8000, become -32768 and scale to
            // -1.0. Dividing by 32768 keeps every sample within -1.0 and just under 1.0.
            double s = static_cast<int16_t>(Le16(b, 44 + 2 * i)) / 32768.0;
            peak = std::max(peak, std::fabs(s));
            sum += s * s;
        }
        EXPECT_LE(Db(peak), -1.0);
        // This is the average level over the whole effect, about 0.032 of full scale at the limit,
        // so a single loud click in a long silence does not pass as audible.
        EXPECT_GT(Db(std::sqrt(sum / n)), -30.0);
        const double seconds = static_cast<double>(n) / rate;
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);
    }
}

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct TempDir {
    fs::path path;
    TempDir() {
        std::random_device rd;
        // Two random numbers in the name keep test runs at the same time out of each other's
        // folders.
        path = fs::temp_directory_path() / ("vantor_content_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code reports a failure there instead of throwing, which a
        // destructor must not do. A folder that cannot be removed is left behind without failing
        // the test.
        fs::remove_all(path, ec);
    }
};

TEST(ContentSounds, TheSoundServiceLoadsEveryEffectFromItsFile) {
    // Declared before the sound service, so it is destroyed after it and the capture folder exists
    // for the service's whole life.
    TempDir capture;
    ::setenv("VANTOR_AUDIO", "headless", 1);
    platform::SetAudioCapture(capture.path.string(), false);
    Strata::DXSound sound;
    ASSERT_TRUE(sound.Initialize(nullptr, 16));
    ASSERT_TRUE(sound.IsDeviceAvailable());
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.name);
        Nuvo::IO::FileStream file(kSounds + e.name + ".wav", Nuvo::IO::MODE_READ);
        ASSERT_TRUE(file.IsOpen());
        int id = sound.LoadWave(file, false, 1);
        // Valid ids are above zero. The test stops otherwise, because the record is looked up by
        // this id.
        ASSERT_GT(id, 0);
        const Strata::DXSound::SoundRecord* record = sound.GetSound(id);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(1, record->format.channels);
        EXPECT_EQ(16, record->format.bitsPerSample);
        // The record's length is in bytes of sample data, so it equals the file size without the
        // 44-byte header.
        EXPECT_EQ(fs::file_size(kSounds + e.name + ".wav") - 44, record->length);
    }
    sound.Shutdown();
    // The capture setting is not tied to the sound object, so it is cleared here to keep later
    // tests from writing into a folder that is about to be removed.
    platform::SetAudioCapture("", false);
}

struct Track {
    const char* name;
    double minSeconds, maxSeconds;
};

const Track kTracks[] = {
    {"menu", 60, 90}, {"game1", 90, 120}, {"game2", 90, 120}, {"boss", 45, 60}, {"completed", 30, 60},
};

// Goes the way a host program does: load the shared library, find its one entry point by name, and
// get the music object from it. One object plays all tracks in turn with no Stop between them, so
// loading a track while the previous one is playing is covered as well.
TEST(ContentMusic, TheMusicModuleLoadsAndPlaysEveryTrack) {
    ::setenv("VANTOR_AUDIO", "headless", 1);
    std::string error;
    platform::ModuleHandle module = platform::LoadModule(TUNARA_MODULE, &error);
    ASSERT_NE(nullptr, module) << error;
    // The symbol comes back without a type, so the compiler cannot check this cast. GetInterfaceFn
    // has to match the function the module exports.
    auto getInterface =
        reinterpret_cast<Strata::GetInterfaceFn>(platform::FindSymbol(module, "GetInterface"));
    ASSERT_NE(nullptr, getInterface);
    Strata::XMusic* music = getInterface();
    ASSERT_NE(nullptr, music);
    ASSERT_TRUE(music->Initialize(nullptr));
    for (const Track& t : kTracks) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(music->LoadMusic((kSounds + t.name + ".ogg").c_str()));
        EXPECT_TRUE(music->Play(true));
    }
    music->Stop();
    // The object's code lives in the module, so it must be released before the module is unloaded.
    music->Release();
    platform::UnloadModule(module);
}

// A rate of 0 means the file could not be opened. Both channels always have the same length.
struct Decoded {
    int rate = 0, channels = 0;
    std::vector<float> left, right;
};

Decoded Decode(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return d;
    // The info belongs to the open file, so the needed values are copied out before ov_clear.
    vorbis_info* info = ov_info(&vf, -1);
    d.rate = static_cast<int>(info->rate);
    d.channels = info->channels;
    float** pcm;
    int section;
    long got;
    // Returns the number of samples per channel, at most 4096 here, 0 at the end and a negative
    // value on an error. Either of the last two ends the loop, so a damaged stream shows up as a
    // track that is too short.
    while ((got = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
        // The decoder owns the buffers behind pcm and reuses them on the next read, so the samples
        // are copied now.
        d.left.insert(d.left.end(), pcm[0], pcm[0] + got);
        // A mono file has no second buffer. Its only channel is used for both sides, so the
        // measurements need no special case.
        d.right.insert(d.right.end(), pcm[d.channels > 1 ? 1 : 0], pcm[d.channels > 1 ? 1 : 0] + got);
    }
    ov_clear(&vf);
    return d;
}

// Takes both channels together over the samples from "from" up to but not including "to", hence
// the division by twice the count. The range must not be empty. A constant 0.5 on both sides gives
// 0.5.
double Rms(const Decoded& d, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(d.left[i]) * d.left[i] + double(d.right[i]) * d.right[i];
    return std::sqrt(sum / (2.0 * double(to - from)));
}

TEST(ContentMusic, TracksMeetTheirLengthsLevelsAndLoopCleanly) {
    // Start values beyond any real level, so the first track replaces both.
    double quietest = 1e9, loudest = -1e9;
    for (const Track& t : kTracks) {
        SCOPED_TRACE(t.name);
        Decoded d = Decode(kSounds + t.name + ".ogg");
        ASSERT_EQ(44100, d.rate);
        ASSERT_EQ(2, d.channels);
        const size_t n = d.left.size();
        const double seconds = static_cast<double>(n) / d.rate;
        EXPECT_GE(seconds, t.minSeconds);
        EXPECT_LE(seconds, t.maxSeconds);

        double peak = 0;
        for (size_t i = 0; i < n; ++i)
            peak = std::max({peak, double(std::fabs(d.left[i])), double(std::fabs(d.right[i]))});
        EXPECT_LE(Db(peak), -1.0);
        const double rms = Db(Rms(d, 0, n));
        quietest = std::min(quietest, rms);
        loudest = std::max(loudest, rms);

        // No gap at the loop: both ends carry sound.
        const size_t quarter = d.rate / 4;
        // A quarter of a second is 11025 samples at 44100 Hz.
        EXPECT_GT(Db(Rms(d, 0, quarter)), -45.0);
        EXPECT_GT(Db(Rms(d, n - quarter, n)), -45.0);

        // No click at the loop: the step from the last sample to the first is no larger than
        // the steps the music itself takes 99 times in 100.
        std::vector<float> steps;
        steps.reserve(n / 4);
        // Every fourth pair of neighbours is enough for a percentile. Starting at 1 keeps i - 1
        // inside the track.
        for (size_t i = 1; i < n; i += 4) {
            steps.push_back(std::fabs(d.left[i] - d.left[i - 1]));
            steps.push_back(std::fabs(d.right[i] - d.right[i - 1]));
        }
        // Puts the value of rank 99 in 100 at its place without sorting the rest. A 60-second
        // track has 2646000 samples per channel, which gives 1323000 steps and the index 1309770.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const float typical = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::fabs(d.left[0] - d.left[n - 1]), typical);
        EXPECT_LE(std::fabs(d.right[0] - d.right[n - 1]), typical);
    }
    // Compared after the loop, since it needs the level of every track. 3 dB is a factor of about
    // 1.4 in amplitude.
    EXPECT_LE(loudest - quietest, 3.0);
}

// Returns the raw status of std::system, which is not the plain exit code, so callers only compare
// it with zero.
int RunTool(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Single quotes make the shell take spaces and special characters literally. The path itself must
// not contain a single quote.
std::string Quote(const fs::path& p) {
    std::string quoted(1, '\'');
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

TEST(ContentTools, MusicgenIsDeterministicAndRefusesBrokenSources) {
    TempDir dir;
    const fs::path song = dir.path / "tiny.song";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool reads it. Pattern mel has 8 rows, three single notes and one of five, and is
    // paired with a drum pattern of 4 rows.
    std::ofstream(song) << "tempo 150\n"
                           "echo 2 0.4\n"
                           "instrument beep\n  wave square\n  env 0.01 0.1 0.5 0.4\n  echo 0.5\nend\n"
                           "instrument kick k\n  wave sine\n  note A1\n  pitch 24 0.02\nend\n"
                           "pattern mel\n  @beep C5 E5 G5 C#6:5\nend\n"
                           "pattern drums\n  k . . .\nend\n"
                           "order\n  mel drums\n  mel+2 drums\nend\n";
    const fs::path a = dir.path / "a.ogg", b = dir.path / "b.ogg";
    ASSERT_EQ(0, RunTool(std::string(MUSICGEN_TOOL) + " " + Quote(song) + " " + Quote(a)));
    ASSERT_EQ(0, RunTool(std::string(MUSICGEN_TOOL) + " " + Quote(song) + " " + Quote(b)));
    // Compares whole files byte for byte, so anything that varies between runs, such as a random
    // stream serial number in the Ogg pages, would fail here.
    EXPECT_EQ(ReadAll(a.string()), ReadAll(b.string()));
    // Two frames of 8 rows at 150 bpm, 4 rows a beat: 16 rows of 0.1 s.
    Decoded d = Decode(a.string());
    EXPECT_EQ(static_cast<size_t>(1.6 * 44100), d.left.size());

    // A loop point after the first frame is stored as the usual loop tags, in samples.
    const fs::path looped = dir.path / "looped.song", c = dir.path / "c.ogg";
    std::ofstream(looped) << "tempo 150\n"
                             "instrument beep\nend\n"
                             "pattern mel\n  @beep C5 E5 G5 C6\nend\n"
                             "order\n  mel\n  loop\n  mel+2\nend\n";
    ASSERT_EQ(0, RunTool(std::string(MUSICGEN_TOOL) + " " + Quote(looped) + " " + Quote(c)));
    OggVorbis_File vf;
    ASSERT_EQ(0, ov_fopen(c.string().c_str(), &vf));
    vorbis_comment* tags = ov_comment(&vf, -1);
    ASSERT_NE(nullptr, tags);
    const char* start = vorbis_comment_query(tags, "LOOPSTART", 0);
    const char* length = vorbis_comment_query(tags, "LOOPLENGTH", 0);
    EXPECT_STREQ("17640", start ? start : ""); // 4 rows of 0.1 s
    EXPECT_STREQ("17640", length ? length : "");
    // The loop part reaches to the end of the track: 17640 before it plus 17640 inside it.
    EXPECT_EQ(35280, ov_pcm_total(&vf, -1));
    ov_clear(&vf);

    // Each broken source fails with a message and leaves no output behind.
    const char* broken[] = {
        "pattern p\n  C4\nend\norder\n  p\nend\n", // note before any instrument
        "instrument i\n  wave organ\nend\n",       // unknown wave
        "instrument i\nend\npattern p\n  @i C4 C4 C4\nend\npattern q\n  @i C4 C4\nend\norder\n  p q\nend\n",
        "instrument i\nend\npattern p\n  @i C4\nend\norder\n  p nope\nend\n",        // unknown pattern
        "instrument i\nend\npattern p\n  @i C4\n",                                   // missing end
        "tempo 120\n",                                                               // no order list
        "instrument i\nend\npattern p\n  @i C4\nend\norder\n  p --\n  -- --\nend\n", // a frame without length
        "tempo 20\ninstrument i\nend\npattern p\n  @i C4:1024\nend\n"
        "order\n  p\n  p\n  p\n  p\n  p\nend\n", // far too long
    };
    // The third source pairs patterns of 3 and 2 rows, which is refused, unlike the 8 and 4 rows
    // above. The last one has rows of 0.75 s at tempo 20, so 1024 rows take 768 s and five frames
    // 64 minutes.
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        const fs::path bad = dir.path / "bad.song", out = dir.path / "bad.ogg";
        std::ofstream(bad) << text;
        EXPECT_NE(0, RunTool(std::string(MUSICGEN_TOOL) + " " + Quote(bad) + " " + Quote(out)));
        // All cases share one output name, so a file left by one case would also fail the cases
        // after it.
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(ContentTools, SfxgenRefusesBrokenParameterFiles) {
    TempDir dir;
    const char* broken[] = {
        "rate 8000\nvoice\nend\n",      // rate the loader is not meant to get
        "voice\n  wave organ\nend\n",   // unknown wave
        "voice\n  freq high\nend\n",    // not a number
        "rate 44100\n",                 // no voice
        "voice\n  lowpass 1000\nend\n", // too few values
    };
    // The sources differ in one fault each. The first uses a bare voice so that only its rate can
    // be the reason for the refusal.
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        const fs::path bad = dir.path / "bad.sfx", out = dir.path / "bad.wav";
        std::ofstream(bad) << text;
        EXPECT_NE(0, RunTool(std::string(SFXGEN_TOOL) + " " + Quote(bad) + " " + Quote(out)));
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
