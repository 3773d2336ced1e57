// The sound mixer: 16 voices mixed into one second of 44.1 kHz stereo, in the 1024-frame blocks
// the audio device asks for. The counter "fraction_of_realtime" is the cost (processor time of the
// mixing thread) as a fraction of the second being mixed: 0.01 = the mixer needs 1% of one core
// to keep up. Processor time rather than wall time, so other busy programs do not inflate it.
#include "sound/SoundMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include <time.h>

namespace {

// The last figure of each case, printed as a summary when the benchmark program ends (after the
// table, whichever source's main ran it).
struct Summary {
    std::map<std::string, double> fractions;
    ~Summary() {
        if (fractions.empty()) return;
        std::printf("\nMixer cost (processor time), 16 voices mixed into 1 s of 44.1 kHz stereo:\n");
        for (const auto& [name, fraction] : fractions)
            std::printf("  %-22s %.5f of real time (%.3f%% of one core)\n", name.c_str(), fraction,
                        fraction * 100);
        std::fflush(stdout);
    }
};
Summary summary;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::shared_ptr<Strata::SoundBuffer> Tone(int rate, int channels, double seconds, double hz) {
    auto b = std::make_shared<Strata::SoundBuffer>();
    b->channels = channels;
    b->sampleRate = rate;
    b->bitsPerSample = 16;
    b->blockAlign = 2 * channels;
    b->frames = static_cast<uint32_t>(rate * seconds);
    b->samples.resize(static_cast<size_t>(b->frames) * channels);
    for (uint32_t i = 0; i < b->frames; ++i)
        for (int c = 0; c < channels; ++c)
            b->samples[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * hz * i / rate));
    return b;
}

// Arguments: the sounds' sample rate and channel count. 44100 Hz runs at the output rate, 22050 Hz
// is resampled (what the game's effects typically are).
void BM_Mix16Voices(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    Strata::SoundMixer mixer(44100);
    mixer.SetVoiceCount(16);
    auto tone = Tone(rate, channels, 0.5, 440);
    for (int v = 0; v < 16; ++v) {
        mixer.Assign(v, tone);
        mixer.SetVolume(v, -100 * v);
        mixer.SetPan(v, (v - 8) * 1000);
        mixer.SetFrequency(v, static_cast<uint32_t>(rate + 37 * v)); // every voice at its own pitch
        mixer.Play(v, true);
    }
    std::vector<int16_t> block(1024 * 2);
    double seconds = 0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        for (int done = 0; done < 44100; done += 1024) {
            mixer.Mix(block.data(), std::min(1024, 44100 - done));
            benchmark::DoNotOptimize(block.data());
        }
        seconds += ThreadSeconds() - start;
    }
    double fraction = seconds / static_cast<double>(state.iterations());
    state.counters["fraction_of_realtime"] = fraction;
    summary.fractions[std::to_string(rate) + " Hz " + (channels == 1 ? "mono" : "stereo") + " sounds"] =
        fraction;
    state.SetItemsProcessed(state.iterations() * 44100 * 16);
}
BENCHMARK(BM_Mix16Voices)
    ->Args({22050, 1})
    ->Args({44100, 1})
    ->Args({44100, 2})
    ->Unit(benchmark::kMillisecond);

} // namespace

// The benchmark binary is shared by several sources; whichever defines a main of its own wins over
// this one, which only runs when no other source provides one.
__attribute__((weak)) int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
