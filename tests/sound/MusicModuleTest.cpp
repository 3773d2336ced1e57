// The music module (tunara.so) loaded through the platform's module loader, playing an Ogg Vorbis
// fixture that the test encodes itself, into the headless capture; its refusals; and the silent
// music service that takes its place when it is missing.
#include "SoundFixtures.h"

#include "framework/Environment.h"
#include "platform/Module.h"
#include "sound/MusicModule.h"
#include "sound/XNullMusic.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace Strata;

namespace {

// Encodes `seconds` of a 440 Hz sine (stereo, 44.1 kHz) into an Ogg Vorbis file.
bool WriteOggSine(const std::filesystem::path& path, double seconds) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, 44100, 0.3f) != 0) return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet header, comment, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), file);
        std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), file);
    }
    long total = static_cast<long>(seconds * 44100), done = 0;
    bool eos = false;
    while (!eos) {
        long n = std::min(1024L, total - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                float s =
                    0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(done + i) / 44100.0f);
                buffer[0][i] = s;
                buffer[1][i] = s;
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), file);
                    std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), file);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    std::fclose(file);
    return true;
}

// Frames of a captured stereo file whose level is above a whisper.
size_t LoudFrames(const std::vector<int16_t>& s) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        if (std::abs(s[i]) > 300 || std::abs(s[i + 1]) > 300) ++n;
    return n;
}

class MusicModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = soundtest::TempFolder("music");
        capture = folder / "capture";
        song = folder / "song.ogg";
        ASSERT_TRUE(WriteOggSine(song, 0.3));
        // The module carries its own platform layer; the environment tells it to run headless.
        ::setenv("VANTOR_AUDIO", "headless", 1);
        ::setenv("VANTOR_AUDIO_CAPTURE", capture.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("VANTOR_AUDIO");
        ::unsetenv("VANTOR_AUDIO_CAPTURE");
        std::filesystem::remove_all(folder);
    }

    XMusic* LoadModule() {
        module = platform::LoadModule(TUNARA_MODULE);
        if (!module) return nullptr;
        auto get = reinterpret_cast<GetInterfaceFn>(platform::FindSymbol(module, MusicModuleExport));
        return get ? get() : nullptr;
    }
    void UnloadModule(XMusic* music) {
        music->Release();
        platform::UnloadModule(module);
        module = nullptr;
    }

    std::filesystem::path folder, capture, song;
    platform::ModuleHandle module = nullptr;
    Nuvo::Environment env;
};

TEST_F(MusicModuleTest, PlaysAndLoopsATrack) {
    XMusic* music = LoadModule();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->Initialize(&env));
    EXPECT_TRUE(music->SetVolume(70));
    EXPECT_EQ(music->GetVolume(), 70);
    ASSERT_TRUE(music->LoadMusic(song.c_str()));
    EXPECT_FALSE(music->IsPlaying()); // loading does not start it
    ASSERT_TRUE(music->Play(true));
    EXPECT_TRUE(music->IsPlaying());
    // The track lasts 0.3 s; playing a second must go round it several times.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(music->IsPlaying());
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    UnloadModule(music);

    std::vector<int16_t> samples = soundtest::ReadCapture(capture / "music.wav");
    ASSERT_GT(samples.size(), 0u);
    EXPECT_GT(LoudFrames(samples), static_cast<size_t>(0.5 * 44100));
}

TEST_F(MusicModuleTest, PlaysOnceWithoutLoop) {
    XMusic* music = LoadModule();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->Initialize(&env));
    ASSERT_TRUE(music->LoadMusic(song.c_str()));
    ASSERT_TRUE(music->Play(false));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(music->IsPlaying());
    UnloadModule(music);
    size_t loud = LoudFrames(soundtest::ReadCapture(capture / "music.wav"));
    EXPECT_GT(loud, static_cast<size_t>(0.2 * 44100));
    EXPECT_LT(loud, static_cast<size_t>(0.35 * 44100));
}

TEST_F(MusicModuleTest, RefusesFilesItCannotPlay) {
    std::vector<uint8_t> good = soundtest::ReadFile(song);
    ASSERT_GT(good.size(), 200u);
    auto truncated = folder / "truncated.ogg";
    soundtest::WriteFile(
        truncated, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    auto headerOnly = folder / "header.ogg";
    soundtest::WriteFile(headerOnly, std::vector<uint8_t>(good.begin(), good.begin() + 60));
    auto wav = folder / "sound.ogg";
    soundtest::WriteFile(wav, soundtest::ConstantWav(1000, 1000));
    auto empty = folder / "empty.ogg";
    soundtest::WriteFile(empty, {});
    // A damaged page in the middle (its checksum no longer matches).
    std::vector<uint8_t> damaged = good;
    damaged[damaged.size() / 2] ^= 0x5A;
    auto damagedFile = folder / "damaged.ogg";
    soundtest::WriteFile(damagedFile, damaged);

    XMusic* music = LoadModule();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->Initialize(&env));
    for (const auto& bad : {folder / "missing.ogg", truncated, headerOnly, wav, empty, damagedFile, folder}) {
        EXPECT_FALSE(music->LoadMusic(bad.c_str())) << bad;
        EXPECT_FALSE(music->Play(true)) << bad; // nothing to play: silence
        EXPECT_FALSE(music->IsPlaying());
    }
    EXPECT_FALSE(music->LoadMusic(nullptr));

    // A failed load replaces the track that was playing: silence, not the old track.
    ASSERT_TRUE(music->LoadMusic(song.c_str()));
    ASSERT_TRUE(music->Play(true));
    EXPECT_FALSE(music->LoadMusic(truncated.c_str()));
    EXPECT_FALSE(music->IsPlaying());

    // Paths in the program's own form, with backslashes, work too.
    std::string backslashed = folder.string() + "\\song.ogg";
    EXPECT_TRUE(music->LoadMusic(backslashed.c_str()));
    UnloadModule(music);
}

// A file with intact page checksums whose setup header holds a codebook of dimension 0: the
// system's decoder divides by that dimension, so the module refuses the track (silence and a
// message) instead of handing it over.
TEST_F(MusicModuleTest, RefusesACodebookTheDecoderWouldDivideBy) {
    std::vector<uint8_t> bytes = soundtest::ReadFile(song);
    const std::string marker = "\x05vorbis";
    auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bytes.end());
    const size_t book = static_cast<size_t>(at - bytes.begin()) + 8; // after the count of codebooks
    ASSERT_EQ(bytes[book], 'B');
    bytes[book + 3] = 0; // dimension, 16 bits
    bytes[book + 4] = 0;
    // Every page gets its checksum again.
    for (size_t page = 0; page + 27 <= bytes.size() && std::memcmp(&bytes[page], "OggS", 4) == 0;) {
        ogg_page p;
        p.header = &bytes[page];
        p.header_len = 27 + bytes[page + 26];
        p.body_len = 0;
        for (int i = 0; i < bytes[page + 26]; ++i)
            p.body_len += bytes[page + 27 + i];
        p.body = &bytes[page] + p.header_len;
        ogg_page_checksum_set(&p);
        page += static_cast<size_t>(p.header_len + p.body_len);
    }
    auto crafted = folder / "crafted.ogg";
    soundtest::WriteFile(crafted, bytes);

    XMusic* music = LoadModule();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->Initialize(&env));
    EXPECT_FALSE(music->LoadMusic(crafted.c_str()));
    EXPECT_FALSE(music->Play(true));
    EXPECT_TRUE(music->LoadMusic(song.c_str())); // the intact file still plays
    // Found by fuzzing: intact pages and codebooks, yet the decoder divides by zero after a rewind
    // (when the track loops). The module tries each file away from the game first and refuses it.
    EXPECT_FALSE(music->LoadMusic(VANTOR_SOURCE_DIR "/tests/sound/fixtures/fpe-after-rewind.ogg"));
    EXPECT_FALSE(music->Play(true));
    UnloadModule(music);
}

TEST_F(MusicModuleTest, AnswersWithoutAnAudioDevice) {
    ::unsetenv("VANTOR_AUDIO_CAPTURE");
    XMusic* music = LoadModule();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->Initialize(&env));
    EXPECT_TRUE(music->SetVolume(70));
    EXPECT_TRUE(music->LoadMusic(song.c_str()));
    EXPECT_TRUE(music->Play(true));
    // Loading the same file again restarts it from the beginning.
    EXPECT_TRUE(music->LoadMusic(song.c_str()));
    EXPECT_TRUE(music->Play(true));
    music->Stop();
    UnloadModule(music);
    EXPECT_FALSE(std::filesystem::exists(capture / "music.wav"));
}

TEST_F(MusicModuleTest, SwitchInstallsTheModuleAsMusic) {
    MusicModule loader;
    XMusic* music = loader.Switch(TUNARA_MODULE, &env);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(loader.IsModuleLoaded());
    EXPECT_NE(music, XNullMusic::Instance());
    EXPECT_EQ(env.GetService("Music"), music);
    EXPECT_TRUE(music->LoadMusic(song.c_str()));
    EXPECT_TRUE(music->Play(true));
    // Switching to nothing releases and unloads the module and leaves the silent service.
    EXPECT_EQ(loader.Switch(nullptr, &env), XNullMusic::Instance());
    EXPECT_FALSE(loader.IsModuleLoaded());
    EXPECT_EQ(env.GetService("Music"), XNullMusic::Instance());
    loader.Unload();
    EXPECT_EQ(env.GetService("Music"), nullptr);
}

TEST(MusicModuleAbsentTest, TheSilentServiceIsRegisteredAsMusic) {
    Nuvo::Environment env;
    MusicModule loader;
    XMusic* music = loader.Switch("/nonexistent/folder/tunara.so", &env);
    EXPECT_EQ(music, XNullMusic::Instance());
    EXPECT_FALSE(loader.IsModuleLoaded());
    EXPECT_EQ(env.GetService("Music"), XNullMusic::Instance());

    // Every call succeeds silently, as the program relies on.
    EXPECT_TRUE(music->Initialize(&env));
    EXPECT_TRUE(music->SetVolume(70));
    EXPECT_FALSE(music->LoadMusic("sounds\\menu.ogg"));
    EXPECT_TRUE(music->Play(true));
    music->Stop();
    EXPECT_TRUE(music->Update());
    EXPECT_EQ(music->GetVolume(), 0);
    EXPECT_FALSE(music->SetPosition(0));
    EXPECT_TRUE(music->Pause());
    EXPECT_TRUE(music->Resume());
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Release());
    loader.Unload();
    EXPECT_EQ(env.GetService("Music"), nullptr);
}

TEST(MusicModuleAbsentTest, AModuleWithoutGetInterfaceIsDropped) {
    Nuvo::Environment env;
    MusicModule loader;
    XMusic* music = loader.Switch(NOEXPORT_MODULE, &env);
    EXPECT_EQ(music, XNullMusic::Instance());
    EXPECT_FALSE(loader.IsModuleLoaded());
    EXPECT_EQ(env.GetService("Music"), XNullMusic::Instance());
    loader.Unload();
}

} // namespace
