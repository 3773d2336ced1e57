// The headless audio output: no device without a capture folder, capture files that hold what was
// pulled, two streams open at once, and pacing by the virtual clock.
#include "SoundFixtures.h"

#include "platform/AudioOut.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

// Pull function that writes a counter into every sample and counts the frames asked for.
struct Source {
    int16_t value = 0;
    long frames = 0;
    static void Pull(void* self, int16_t* samples, int frames) {
        auto* s = static_cast<Source*>(self);
        for (int i = 0; i < frames * 2; ++i)
            samples[i] = s->value;
        s->frames += frames;
    }
};

TEST(AudioOutTest, WithoutCaptureThereIsNoDevice) {
    platform::SetHeadlessAudioBusy(false);
    platform::SetAudioCapture("", false);
    Source src;
    platform::AudioOpenResult result = platform::AudioOpenResult::Ok;
    auto stream =
        platform::GetHeadlessAudioOut().Open("effects", platform::AudioFormat{}, &Source::Pull, &src, &result);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(result, platform::AudioOpenResult::NoDevice);

    platform::SetHeadlessAudioBusy(true);
    stream =
        platform::GetHeadlessAudioOut().Open("effects", platform::AudioFormat{}, &Source::Pull, &src, &result);
    EXPECT_EQ(result, platform::AudioOpenResult::Busy);
    platform::SetHeadlessAudioBusy(false);

    platform::AudioFormat odd;
    odd.channels = 5;
    platform::SetAudioCapture(soundtest::TempFolder("odd").string(), false);
    stream = platform::GetHeadlessAudioOut().Open("effects", odd, &Source::Pull, &src, &result);
    EXPECT_EQ(result, platform::AudioOpenResult::Failed);
    platform::SetAudioCapture("", false);
}

TEST(AudioOutTest, TwoCaptureStreamsWriteTheirOwnFiles) {
    auto folder = soundtest::TempFolder("two");
    platform::SetAudioCapture(folder.string(), false);
    Source a{100}, b{-200};
    auto first = platform::GetHeadlessAudioOut().Open("effects", platform::AudioFormat{}, &Source::Pull, &a);
    auto second = platform::GetHeadlessAudioOut().Open("music", platform::AudioFormat{}, &Source::Pull, &b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A paused stream writes silence and does not pull.
    EXPECT_EQ(first->Pump(10), 10);
    EXPECT_EQ(a.frames, 0);
    first->Start();
    second->Start();
    EXPECT_EQ(first->Pump(3000), 3000);
    EXPECT_EQ(second->Pump(5), 5);
    EXPECT_EQ(a.frames, 3000);

    std::vector<int16_t> fx = soundtest::ReadCapture(folder / "effects.wav");
    ASSERT_EQ(fx.size(), 2u * 3010);
    EXPECT_EQ(fx[0], 0);
    EXPECT_EQ(fx[2 * 10], 100);
    EXPECT_EQ(fx.back(), 100);
    std::vector<int16_t> music = soundtest::ReadCapture(folder / "music.wav");
    ASSERT_EQ(music.size(), 2u * 5);
    EXPECT_EQ(music[0], -200);
    // The header is kept up to date: RIFF and data sizes match the file.
    std::vector<uint8_t> bytes = soundtest::ReadFile(folder / "music.wav");
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), static_cast<int>(bytes.size() - 8));
    EXPECT_EQ(bytes[40] | (bytes[41] << 8), 20);

    first.reset();
    second.reset();
    platform::SetAudioCapture("", false);
    std::filesystem::remove_all(folder);
}

TEST(AudioOutTest, PacedCaptureFollowsTheVirtualClock) {
    auto folder = soundtest::TempFolder("virtual");
    platform::SetVirtualStep(0.01);
    platform::SetAudioCapture(folder.string(), true);
    Source src{7};
    auto stream = platform::GetHeadlessAudioOut().Open("effects", platform::AudioFormat{}, &Source::Pull, &src);
    ASSERT_NE(stream, nullptr);
    stream->Start();
    EXPECT_EQ(stream->Pump(100), 0); // paced streams are not pumped by hand
    for (int i = 0; i < 50; ++i)
        platform::AdvanceVirtual();
    stream.reset();
    platform::UseRealClock();
    // Half a virtual second, whatever the wall clock did meanwhile.
    std::vector<int16_t> samples = soundtest::ReadCapture(folder / "effects.wav");
    EXPECT_EQ(samples.size(), 2u * 22050);
    EXPECT_EQ(samples.back(), 7);
    platform::SetAudioCapture("", false);
    std::filesystem::remove_all(folder);
}

} // namespace
