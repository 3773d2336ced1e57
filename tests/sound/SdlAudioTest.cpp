// The sound service over a real SDL audio device: SDL's "disk" driver writes what the device
// plays into a file, so an effect played through the service must leave non-silent samples there.
#include "SoundFixtures.h"

#include "framework/Environment.h"
#include "framework/MemoryStream.h"
#include "platform/Platform.h"
#include "sound/DXSound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace Strata;

namespace {

TEST(SdlAudioTest, PlayingAnEffectReachesTheDevice) {
    auto folder = soundtest::TempFolder("sdl");
    auto raw = folder / "device.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    ::unsetenv("VANTOR_AUDIO");
    platform::SelectBackend(platform::Backend::Sdl2);

    Nuvo::Environment env;
    DXSound sound;
    ASSERT_TRUE(sound.Initialize(&env, 16));
    if (!sound.IsDeviceAvailable()) GTEST_SKIP() << "SDL has no disk audio driver here";

    // A 0.2 s tone at 22050 Hz (resampled by the mixer to the device rate).
    std::vector<int16_t> tone(4410);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / 22050));
    soundtest::WavLayout layout;
    layout.sampleRate = 22050;
    std::vector<uint8_t> wav = soundtest::MakeWav(layout, soundtest::Pcm16(tone));
    Nuvo::IO::MemoryStream stream;
    ASSERT_TRUE(stream.Open(wav.data(), static_cast<int64_t>(wav.size())));
    int id = sound.LoadWave(stream, false, 1);
    ASSERT_EQ(id, 1);
    ASSERT_TRUE(sound.Play(id, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sound.Shutdown(); // closes the device, which flushes the file

    std::vector<uint8_t> bytes = soundtest::ReadFile(raw);
    ASSERT_GT(bytes.size(), 0u);
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        peak =
            std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)))));
    EXPECT_GT(peak, 6000);

    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove_all(folder);
}

} // namespace
