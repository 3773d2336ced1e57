// The sound service over the headless capture output: channels, volume, pan, looping, stopping,
// playback frequency, and the no-device and busy-device start-ups. Output is pumped by the test
// and measured in the captured WAV file.
#include "SoundFixtures.h"

#include "framework/Debug.h"
#include "framework/Environment.h"
#include "framework/MemoryStream.h"
#include "platform/AudioOut.h"
#include "platform/Platform.h"
#include "sound/DXSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace Strata;
using soundtest::ConstantWav;

namespace {

// Drives the sound service over the headless backend and measures what it really mixes. The
// fixture starts a service that captures into a folder of its own. A test then loads WAV bytes
// built in memory, starts them on channels, pumps a chosen number of output frames and examines
// just the samples those frames added to the capture file. Time moves only by pumping, so the ends
// of sounds can be checked to within a few frames. The start-up tests after the fixture's own
// build their services by hand, because they need other device conditions.
class SoundServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Backend, busy flag and capture folder are settings outside the service, so they are set
        // before Initialize opens the output. The busy flag is cleared because another test in
        // this program sets it.
        platform::SelectBackend(platform::Backend::Headless);
        folder = soundtest::TempFolder("service");
        platform::SetHeadlessAudioBusy(false);
        platform::SetAudioCapture(folder.string(), false);
        ASSERT_TRUE(sound.Initialize(&env, 16));
        ASSERT_TRUE(sound.IsDeviceAvailable());
    }
    void TearDown() override {
        // The service stops before its capture folder is deleted, so the output is no longer in
        // use when the files go.
        sound.Shutdown();
        platform::SetAudioCapture("", false);
        std::filesystem::remove_all(folder);
    }

    int Load(const std::vector<uint8_t>& wav, int type = 1) {
        Nuvo::IO::MemoryStream stream;
        // EXPECT is used because ASSERT needs a function returning void. A failed load therefore
        // still returns its id, which is 0 when the service refuses the sound.
        EXPECT_TRUE(stream.Open(wav.data(), static_cast<int64_t>(wav.size())));
        int id = sound.LoadWave(stream, false, type);
        EXPECT_FALSE(stream.IsOpen()); // the loader closes the stream whatever happens
        return id;
    }

    // Pumps `frames` frames and returns them (interleaved stereo).
    std::vector<int16_t> Pump(int frames) {
        // The capture file keeps growing over a test, so the sample count before pumping marks
        // where the new part starts. Pumping 100 frames adds 200 samples. Before anything is
        // written the count is 0, as a missing or short file reads as no samples.
        size_t before = soundtest::ReadCapture(folder / "effects.wav").size();
        EXPECT_EQ(sound.GetAudioStream()->Pump(frames), frames);
        std::vector<int16_t> all = soundtest::ReadCapture(folder / "effects.wav");
        return std::vector<int16_t>(all.begin() + static_cast<long>(before), all.end());
    }

    // Channel 0 is left and 1 is right; stepping by 2 stays on one side of the interleaved pairs.
    // An empty vector also gives 0.
    static int Peak(const std::vector<int16_t>& s, int channel) {
        int peak = 0;
        for (size_t i = static_cast<size_t>(channel); i < s.size(); i += 2)
            peak = std::max(peak, std::abs(s[i]));
        return peak;
    }

    std::filesystem::path folder;
    // Declared before the service, which is given its address, so it is destroyed after it.
    Nuvo::Environment env;
    DXSound sound;
};

TEST_F(SoundServiceTest, TwentyPlaysInOneFrameStartSixteen) {
    int id = Load(ConstantWav(4410, 1000));
    ASSERT_EQ(id, 1);
    int started = 0;
    for (int i = 0; i < 20; ++i)
        started += sound.Play(id, 0) ? 1 : 0;
    // Each Play of the same sound takes another channel, so the last four find none and return
    // false.
    EXPECT_EQ(started, 16);
    EXPECT_EQ(sound.FindFreeChannel(), -1);
    // All sixteen sound together, then end and free their channels.
    std::vector<int16_t> out = Pump(100);
    // 16 channels of 1000 add up to 16000, which still fits a 16-bit sample, so clipping cannot
    // hide a missing channel.
    EXPECT_EQ(Peak(out, 0), 16000);
    Pump(4410);
    EXPECT_EQ(sound.FindFreeChannel(), 0);
    EXPECT_TRUE(sound.Play(id, 0));
}

TEST_F(SoundServiceTest, VolumeGoesThroughTheAttenuationTable) {
    // Entries are hundredths of a decibel. The nonzero volumes checked fit 1000 * log2(volume /
    // 100): 50 gives -1000, 25 gives -2000 and 1 gives -6644. Volume 0 has no logarithm and holds
    // the floor of -10000.
    EXPECT_EQ(sound.volumeTable[0], -10000);
    EXPECT_EQ(sound.volumeTable[1], -6644);
    EXPECT_EQ(sound.volumeTable[25], -2000);
    EXPECT_EQ(sound.volumeTable[50], -1000);
    EXPECT_EQ(sound.volumeTable[100], 0);

    int id = Load(ConstantWav(44100, 10000));
    ASSERT_TRUE(sound.PlayChannel(id, 3, 0, 50, 0, 0, true));
    // -1000 hundredths of a decibel is -10 dB: 10000 becomes 3162.
    std::vector<int16_t> out = Pump(256);
    EXPECT_NEAR(Peak(out, 0), 3162, 1);
    EXPECT_NEAR(Peak(out, 1), 3162, 1);
    EXPECT_EQ(sound.GetChannel(3)->volume, 50);

    // The type's master volume scales too; volumes above 100 count as 100.
    sound.SetTypeVolume(1, 50);
    // Playing on channel 3 again replaces its sound; a second copy on top would double the peak to
    // about 6324. The channel keeps 100, its own capped volume, without the type's 50 mixed in.
    ASSERT_TRUE(sound.PlayChannel(id, 3, 0, 250, 0, 0, true));
    EXPECT_EQ(sound.GetChannel(3)->volume, 100);
    EXPECT_NEAR(Peak(Pump(256), 0), 3162, 1);
}

TEST_F(SoundServiceTest, SoundOfTypeZeroIsSilent) {
    int id = Load(ConstantWav(44100, 10000), 0);
    ASSERT_TRUE(sound.Play(id, 0));
    // The channel is really occupied, so the silence below comes from the level and not from a
    // refused play.
    EXPECT_NE(sound.GetChannelStatus(0), 0u);
    EXPECT_EQ(Peak(Pump(256), 0), 0);
}

TEST_F(SoundServiceTest, PanAttenuatesTheOtherSide) {
    int id = Load(ConstantWav(44100, 10000));
    // The side away from the pan loses one decibel per step, while the near side keeps its level.
    // Pan 50 takes 50 dB off the left, so 10000 becomes about 32; pan -20 takes 20 dB off the
    // right, leaving 1000; 100 leaves less than one step.
    struct Case {
        int pan;
        int left, right;
    } cases[] = {{0, 10000, 10000}, {-100, 10000, 0}, {100, 0, 10000}, {50, 32, 10000}, {-20, 10000, 1000}};
    for (const Case& c : cases) {
        ASSERT_TRUE(sound.PlayChannel(id, 0, 0, 100, c.pan, 0, true));
        std::vector<int16_t> out = Pump(128);
        EXPECT_NEAR(Peak(out, 0), c.left, 1) << "pan " << c.pan;
        EXPECT_NEAR(Peak(out, 1), c.right, 1) << "pan " << c.pan;
        EXPECT_EQ(sound.GetChannel(0)->pan, c.pan);
    }
    // A pan out of range is reported and the sound plays centred.
    Nuvo::DebugCapture log;
    // The play still succeeds: a bad pan costs only the pan, not the sound.
    ASSERT_TRUE(sound.PlayChannel(id, 0, 0, 100, 150, 0, true));
    EXPECT_TRUE(log.Contains("DXSound::PlayChannel SetPan failed (80070057)"));
    std::vector<int16_t> out = Pump(128);
    EXPECT_EQ(Peak(out, 0), 10000);
    EXPECT_EQ(Peak(out, 1), 10000);
}

TEST_F(SoundServiceTest, LoopingKeepsPlayingAndOnceEnds) {
    int id = Load(ConstantWav(1000, 5000));
    ASSERT_TRUE(sound.PlayChannel(id, 0, 0, 100, 0, 0, true));
    ASSERT_TRUE(sound.PlayChannel(id, 1, 0, 100, 0, 0, false));
    EXPECT_EQ(sound.GetChannelStatus(0), SoundMixer::StatusPlaying | SoundMixer::StatusLooping);
    EXPECT_EQ(sound.GetChannelStatus(1), SoundMixer::StatusPlaying);

    std::vector<int16_t> out = Pump(3500);
    // Both at first, only the looping one after the first 1000 frames.
    EXPECT_EQ(out[0], 10000);
    // Index 2 * n is the left sample of frame n, so frames 999 and 1000 pin the end of the single
    // play to the exact frame.
    EXPECT_EQ(out[2 * 999], 10000);
    EXPECT_EQ(out[2 * 1000], 5000);
    EXPECT_EQ(out[2 * 3499], 5000);
    EXPECT_EQ(sound.GetChannelStatus(0), SoundMixer::StatusPlaying | SoundMixer::StatusLooping);
    EXPECT_EQ(sound.GetChannelStatus(1), 0u);
    // The ended channel is the first free one again.
    EXPECT_EQ(sound.FindFreeChannel(), 1);
}

TEST_F(SoundServiceTest, StopSilencesAtOnce) {
    int a = Load(ConstantWav(1000, 1000));
    int b = Load(ConstantWav(1000, 2000));
    ASSERT_EQ(b, 2);
    // Channel -1 asks for the first free one, so the two plays of a take channels 0 and 1, and b
    // takes 2. All loop, so a later drop in level can only come from stopping: 1000 + 1000 + 2000
    // = 4000 at first.
    ASSERT_TRUE(sound.PlayChannel(a, -1, 0, 100, 0, 0, true));
    ASSERT_TRUE(sound.PlayChannel(a, -1, 0, 100, 0, 0, true));
    ASSERT_TRUE(sound.PlayChannel(b, -1, 0, 100, 0, 0, true));
    EXPECT_EQ(Peak(Pump(64), 0), 4000);

    sound.StopSound(a); // both channels of sound a
    EXPECT_EQ(sound.GetChannelStatus(0), 0u);
    EXPECT_EQ(sound.GetChannelStatus(1), 0u);
    EXPECT_EQ(Peak(Pump(64), 0), 2000);

    sound.StopChannel(2);
    EXPECT_EQ(Peak(Pump(64), 0), 0);

    ASSERT_TRUE(sound.PlayChannel(b, -1, 0, 100, 0, 0, true));
    sound.StopAll();
    EXPECT_EQ(Peak(Pump(64), 0), 0);
    EXPECT_EQ(sound.FindFreeChannel(), 0);
}

TEST_F(SoundServiceTest, FrequencyResamples) {
    // 441 frames at 44100 Hz last 441 output frames; at 22050 Hz twice as long; 0 = own rate.
    int id = Load(ConstantWav(441, 1000));
    // At half rate 441 frames last 882. The sound is still playing after 860 and over after 900;
    // the margins leave room for rounding at the end.
    ASSERT_TRUE(sound.PlayChannel(id, 0, 0, 100, 0, 22050, false));
    EXPECT_EQ(sound.GetChannel(0)->frequency, 22050);
    Pump(860);
    EXPECT_NE(sound.GetChannelStatus(0), 0u);
    Pump(40);
    EXPECT_EQ(sound.GetChannelStatus(0), 0u);

    ASSERT_TRUE(sound.PlayChannel(id, 0, 0, 100, 0, 0, false));
    // A requested frequency of 0 is stored as the sound's own rate, not as 0.
    EXPECT_EQ(sound.GetChannel(0)->frequency, 44100);
    Pump(440);
    EXPECT_NE(sound.GetChannelStatus(0), 0u);
    Pump(2);
    EXPECT_EQ(sound.GetChannelStatus(0), 0u);

    // An 11025 Hz sound is stretched to the output rate: 100 frames become 400.
    int low = Load(ConstantWav(100, 1000, 11025));
    ASSERT_TRUE(sound.Play(low, 0));
    Pump(395);
    EXPECT_NE(sound.GetChannelStatus(0), 0u);
    Pump(10);
    EXPECT_EQ(sound.GetChannelStatus(0), 0u);
}

TEST_F(SoundServiceTest, StartPositionSkipsBytes) {
    // Two halves at different levels; starting at the second half's byte offset plays only it.
    std::vector<int16_t> samples(200, 1000);
    std::fill(samples.begin() + 100, samples.end(), 3000);
    int id = Load(soundtest::MakeWav(soundtest::WavLayout{}, soundtest::Pcm16(samples)));
    // The offset counts bytes, not samples: 200 bytes of 16-bit mono skip 100 samples. The 100
    // left fill output frames 0 to 99, and frame 100 is silent.
    ASSERT_TRUE(sound.Play(id, 200));
    std::vector<int16_t> out = Pump(120);
    EXPECT_EQ(out[0], 3000);
    EXPECT_EQ(out[2 * 99], 3000);
    EXPECT_EQ(out[2 * 100], 0);
}

TEST_F(SoundServiceTest, IdsAreTheSmallestFree) {
    EXPECT_EQ(Load(ConstantWav(10, 1)), 1);
    EXPECT_EQ(Load(ConstantWav(10, 1)), 2);
    EXPECT_EQ(Load(ConstantWav(10, 1)), 3);
    EXPECT_TRUE(sound.UnloadSound(2));
    // The id freed by unloading is handed out again before 4 is, so an id kept after its unload
    // may later name another sound.
    EXPECT_EQ(Load(ConstantWav(10, 1)), 2);
    EXPECT_EQ(sound.GetSoundCount(), 3);
    EXPECT_FALSE(sound.Play(7, 0));
}

TEST(SoundServiceStartTest, WithoutDeviceEverythingIsSilentButInitializeSucceeds) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetHeadlessAudioBusy(false);
    platform::SetAudioCapture("", false);
    Nuvo::Environment env;
    DXSound sound;
    // Start-up reports success even with no output, so callers must ask IsDeviceAvailable to learn
    // whether anything can sound. The 0 passed here still leaves 16 channels.
    ASSERT_TRUE(sound.Initialize(&env, 0));
    EXPECT_FALSE(sound.IsEnabled());
    EXPECT_FALSE(sound.IsDeviceAvailable());
    EXPECT_EQ(sound.GetChannelCount(), 16);
    std::vector<uint8_t> wav = ConstantWav(100, 1000);
    Nuvo::IO::MemoryStream stream;
    stream.Open(wav.data(), static_cast<int64_t>(wav.size()));
    EXPECT_EQ(sound.LoadWave(stream, false, 1), 0);
    // The stream is closed even though nothing was loaded, as on a successful load.
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(sound.Play(1, 0));
}

TEST(SoundServiceStartTest, BusyDeviceIsEnabledButSilent) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetAudioCapture(soundtest::TempFolder("busy").string(), false);
    platform::SetHeadlessAudioBusy(true);
    Nuvo::Environment env;
    DXSound sound;
    ASSERT_TRUE(sound.Initialize(&env, 16));
    // Cleared straight after start-up, yet IsDeviceBusy stays true below: the service remembers
    // what it met in Initialize.
    platform::SetHeadlessAudioBusy(false);
    EXPECT_TRUE(sound.IsEnabled());
    EXPECT_TRUE(sound.IsDeviceBusy());
    EXPECT_FALSE(sound.IsDeviceAvailable());
    std::vector<uint8_t> wav = ConstantWav(100, 1000);
    Nuvo::IO::MemoryStream stream;
    stream.Open(wav.data(), static_cast<int64_t>(wav.size()));
    EXPECT_EQ(sound.LoadWave(stream, false, 1), 0);
    EXPECT_FALSE(sound.Play(1, 0));
    platform::SetAudioCapture("", false);
}

TEST(SoundServiceStartTest, TheProgramHasOneService) {
    EXPECT_NE(GetSoundService(), nullptr);
    // Repeated calls return the same object, so its users share channels and loaded sounds.
    EXPECT_EQ(GetSoundService(), GetSoundService());
    EXPECT_NE(dynamic_cast<DXSound*>(GetSoundService()), nullptr);
}

} // namespace
