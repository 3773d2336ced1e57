// The WAV reader: the layouts it accepts and the ones it refuses, read from memory and through the
// sound service from files.
#include "SoundFixtures.h"

#include "framework/Debug.h"
#include "framework/Environment.h"
#include "framework/FileStream.h"
#include "platform/AudioOut.h"
#include "platform/Platform.h"
#include "sound/DXSound.h"
#include "sound/WaveFile.h"

#include <gtest/gtest.h>

using namespace Strata;
using soundtest::MakeWav;
using soundtest::Pcm16;
using soundtest::WavLayout;

namespace {

// Checks which WAV layouts the reader accepts and which error each refused one gives. Most tests
// build bytes with the shared helpers, usually changing one header field of a good mono 16-bit
// file, and pass them through this function, which hands back the error and, on request, the
// decoded buffer, and drops the parsed format. Tests that need the detail text call ReadWave
// themselves. The last test takes the same path through the service and real files, where a
// refusal shows up as id 0 and a log line.
WaveError Read(const std::vector<uint8_t>& bytes, std::shared_ptr<SoundBuffer>* out = nullptr) {
    MemoryWaveSource source(bytes.data(), bytes.size());
    WaveFormat format;
    std::shared_ptr<SoundBuffer> buffer;
    WaveError e = ReadWave(source, format, buffer);
    if (out) *out = buffer;
    return e;
}

TEST(WaveReaderTest, ReadsSixteenBitStereo) {
    WavLayout l;
    // Two channels of two bytes make a block of 4, so the six samples are 3 frames and 12 bytes.
    l.channels = 2;
    l.sampleRate = 22050;
    l.blockAlign = 4;
    std::shared_ptr<SoundBuffer> b;
    ASSERT_EQ(Read(MakeWav(l, Pcm16({1, -2, 300, -32768, 7, 8})), &b), WaveError::None);
    EXPECT_EQ(b->channels, 2);
    EXPECT_EQ(b->sampleRate, 22050);
    EXPECT_EQ(b->frames, 3u);
    EXPECT_EQ(b->Bytes(), 12u);
    EXPECT_EQ(b->samples, (std::vector<int16_t>{1, -2, 300, -32768, 7, 8}));
}

TEST(WaveReaderTest, WidensEightBitSamples) {
    WavLayout l;
    l.blockAlign = 1;
    l.bitsPerSample = 8;
    std::shared_ptr<SoundBuffer> b;
    ASSERT_EQ(Read(MakeWav(l, {0, 128, 255}), &b), WaveError::None);
    // Eight-bit WAV samples are unsigned with silence at 128, so each becomes (value - 128) * 256.
    // That maps 0 to -32768 and 255 to 32512, a little short of the 16-bit maximum.
    EXPECT_EQ(b->samples, (std::vector<int16_t>{-32768, 0, 32512}));
}

TEST(WaveReaderTest, DropsATrailingPartialFrame) {
    WavLayout l;
    std::shared_ptr<SoundBuffer> b;
    // Five bytes in blocks of two give 2 frames; the odd last byte is dropped and the file is
    // still accepted.
    ASSERT_EQ(Read(MakeWav(l, {1, 0, 2, 0, 3}), &b), WaveError::None);
    EXPECT_EQ(b->frames, 2u);
}

TEST(WaveReaderTest, RefusesWhatItCannotPlay) {
    // Starts from the good default layout each time, so a case differs from a playable file only
    // in the fields its lambda sets.
    auto with = [](auto change) {
        WavLayout l;
        change(l);
        return l;
    };
    std::vector<uint8_t> data = Pcm16(std::vector<int16_t>(64, 100));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // The error tells how far the reader got. Bad channel, rate, block or sample sizes share
        // UnsupportedFormat, an empty data chunk ends as ShortRead, and a file of just the four
        // RIFF letters counts as NotRiff.
        WaveError expected;
    } cases[] = {
        {"18-byte format chunk", MakeWav(with([](WavLayout& l) { l.fmtLength = 18; }), data),
         WaveError::FormatLength},
        {"LIST chunk before data", MakeWav(with([](WavLayout& l) { l.listBeforeData = true; }), data),
         WaveError::NoDataChunk},
        {"data longer than the file",
         MakeWav(with([](WavLayout& l) { l.claimedDataLength = 0x7FFFFFF0; }), data), WaveError::DataTooLong},
        {"data one byte longer than the file",
         MakeWav(with([&](WavLayout& l) { l.claimedDataLength = static_cast<int64_t>(data.size()) + 1; }),
                 data),
         WaveError::DataTooLong},
        {"0 channels", MakeWav(with([](WavLayout& l) { l.channels = 0; }), data),
         WaveError::UnsupportedFormat},
        {"0 block align", MakeWav(with([](WavLayout& l) { l.blockAlign = 0; }), data),
         WaveError::UnsupportedFormat},
        {"0 sample rate", MakeWav(with([](WavLayout& l) { l.sampleRate = 0; }), data),
         WaveError::UnsupportedFormat},
        {"block align not one frame", MakeWav(with([](WavLayout& l) { l.blockAlign = 3; }), data),
         WaveError::UnsupportedFormat},
        {"24-bit samples",
         MakeWav(with([](WavLayout& l) {
                     l.bitsPerSample = 24;
                     // Three bytes are exactly one mono 24-bit frame, so the header agrees with
                     // itself and only the sample size can be the reason for refusal.
                     l.blockAlign = 3;
                 }),
                 data),
         WaveError::UnsupportedFormat},
        {"6 channels",
         MakeWav(with([](WavLayout& l) {
                     l.channels = 6;
                     // Six channels of two bytes, again a consistent header, so the channel count
                     // alone is at fault.
                     l.blockAlign = 12;
                 }),
                 data),
         WaveError::UnsupportedFormat},
        {"empty data", MakeWav(WavLayout{}, {}), WaveError::ShortRead},
        {"not RIFF",
         {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '},
         WaveError::NotRiff},
        {"RIFF but not WAVE",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' ', 'f', 'm', 't', ' '},
         WaveError::NotWaveFmt},
        {"only a header", {'R', 'I', 'F', 'F'}, WaveError::NotRiff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.bytes), c.expected) << c.name;

    // Cut anywhere, a good file is refused, never read past its end.
    std::vector<uint8_t> good = MakeWav(WavLayout{}, data);
    // The headers take 44 bytes, so cuts from 44 to 47 leave them whole but hold at most 3 of the
    // 128 data bytes claimed. Cut 0 tries an empty file.
    for (size_t cut = 0; cut < 48; ++cut) {
        std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_NE(Read(part), WaveError::None) << "cut at " << cut;
    }
}

TEST(WaveReaderTest, FilesCutInsideTheHeadersSayWhere) {
    const std::vector<uint8_t> good = MakeWav(WavLayout{}, Pcm16(std::vector<int16_t>(8, 100)));
    // Offsets follow the layout MakeWav writes: 16 is just after the "fmt " tag, 18 splits that
    // chunk's length, 36 is the end of the format fields, and 40 lies between the "data" tag and
    // its length.
    struct Case {
        size_t cut;
        WaveError expected;
        const char* detail;
    } cases[] = {
        {16, WaveError::FormatLength, "file ends before the format chunk"},
        {18, WaveError::FormatLength, "file ends before the format chunk"},
        {36, WaveError::NoDataChunk, "file ends before the data chunk"},
        {40, WaveError::NoDataChunk, "file ends before the data chunk"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(c.cut));
        MemoryWaveSource source(part.data(), part.size());
        WaveFormat format;
        std::shared_ptr<SoundBuffer> buffer;
        std::string detail;
        // The text is an optional last argument. It tells a file that ends too early from one
        // whose chunk is present but wrong, which the error code alone does not.
        EXPECT_EQ(ReadWave(source, format, buffer, &detail), c.expected) << "cut at " << c.cut;
        EXPECT_EQ(detail, c.detail) << "cut at " << c.cut;
    }
}

TEST(WaveReaderTest, ServiceLoadsFromFilesAndReportsRefusals) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetHeadlessAudioBusy(false);
    auto folder = soundtest::TempFolder("wavfiles");
    platform::SetAudioCapture(folder.string(), false);
    Nuvo::Environment env;
    DXSound sound;
    // A working device matters here: without one LoadWave returns 0 even for a good file, and the
    // refusals below would prove nothing.
    ASSERT_TRUE(sound.Initialize(&env, 16));

    auto good = folder / "good.wav";
    auto bad = folder / "bad.wav";
    soundtest::WriteFile(good, soundtest::ConstantWav(100, 1000));
    WavLayout liar;
    liar.claimedDataLength = 0x7FFFFFF0;
    soundtest::WriteFile(bad, MakeWav(liar, Pcm16(std::vector<int16_t>(10, 1))));

    Nuvo::IO::FileStream a(good.string(), Nuvo::IO::MODE_READ);
    EXPECT_EQ(sound.LoadWave(a, false, 1), 1);
    // 100 mono frames of two bytes are 200 bytes, and 44100 frames a second make a byte rate of
    // 88200.
    EXPECT_EQ(sound.GetSound(1)->length, 200u);
    EXPECT_EQ(sound.GetSound(1)->format.byteRate, 88200u);

    Nuvo::DebugCapture log;
    Nuvo::IO::FileStream b(bad.string(), Nuvo::IO::MODE_READ);
    // The header claims 0x7FFFFFF0 bytes while 20 follow. The log line gives the claim in decimal,
    // 2147483632.
    EXPECT_EQ(sound.LoadWave(b, false, 1), 0);
    EXPECT_FALSE(b.IsOpen());
    EXPECT_TRUE(log.Contains("DXSound::LoadWave refused: data chunk claims 2147483632 bytes"));

    Nuvo::IO::FileStream missing((folder / "missing.wav").string(), Nuvo::IO::MODE_READ);
    // A file that does not exist is refused with 0 like a bad one. The count of 1 shows that
    // neither refusal left a sound behind.
    EXPECT_EQ(sound.LoadWave(missing, false, 1), 0);
    EXPECT_EQ(sound.GetSoundCount(), 1);

    // Shut down first, since the capture folder deleted below also holds the service's output.
    sound.Shutdown();
    platform::SetAudioCapture("", false);
    std::filesystem::remove_all(folder);
}

} // namespace
