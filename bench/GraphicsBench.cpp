// Graphics speed: presenting the page (our stretcher against SDL's and against a plain copy),
// sprites through run lists against keyed copies (our generic path and a tight loop over raw
// arrays), and a whole game frame with its present. The ratios the targets are stated in are
// printed after the run, measured side by side in the same process, with the game-run figures of
// GameRunBench.cpp.
#include "Common/Grafik/Font.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "platform/Stretch.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Nuvo::Graphic;

namespace {

constexpr int kPageW = 160, kPageH = 100;
constexpr int kWinW = 960, kWinH = 600;

// A 15-bit page with a busy pattern, as a frame of the game would look.
std::vector<uint16_t> TestPage() {
    std::vector<uint16_t> page(kPageW * kPageH);
    for (int y = 0; y < kPageH; ++y)
        for (int x = 0; x < kPageW; ++x)
            page[y * kPageW + x] =
                static_cast<uint16_t>(((x * 3) & 31) << 10 | ((y * 5) & 31) << 5 | ((x ^ y) & 31));
    return page;
}

// The graphics cases run five times each and their ratios use the fastest of the five: on a busy
// machine other programs only ever slow a run down (taking the core or the cache), so the fastest
// is the one nearest to what the code costs on its own. The median is shown beside it.
void Repeated(benchmark::internal::Benchmark* b) {
    b->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_Present_Stretch_Ours(benchmark::State& state) {
    const auto page = TestPage();
    std::vector<uint32_t> window(kWinW * kWinH);
    const platform::PixelSource source{page.data(), kPageW, kPageH, kPageW * 2, 15, nullptr};
    for (auto _ : state) {
        platform::StretchToXrgb(source, window.data(), kWinW, kWinH, kWinW * 4);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWinW * kWinH * 4);
}
BENCHMARK(BM_Present_Stretch_Ours)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

void BM_Present_Stretch_SdlBlitScaled(benchmark::State& state) {
    // Both surfaces in the same format (the page converted to 32 bits beforehand, not timed):
    // SDL's fast stretching path, not its slow mixed-format one.
    const auto page = TestPage();
    std::vector<uint32_t> page32(kPageW * kPageH);
    const platform::PixelSource source{page.data(), kPageW, kPageH, kPageW * 2, 15, nullptr};
    platform::CopyToXrgb(source, page32.data(), kPageW, kPageH, kPageW * 4, 0, 0);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(page32.data(), kPageW, kPageH, 32, kPageW * 4,
                                                          SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kWinW, kWinH, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!src || !dst) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Rect full{0, 0, kWinW, kWinH};
    for (auto _ : state) {
        SDL_BlitScaled(src, nullptr, dst, &full);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWinW * kWinH * 4);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_Present_Stretch_SdlBlitScaled)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

// SDL's stretcher proper works only between equal formats: the page converted to 32 bits first.
void BM_Present_Stretch_SdlSoftStretch(benchmark::State& state) {
    auto page = TestPage();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(page.data(), kPageW, kPageH, 16, kPageW * 2,
                                                          SDL_PIXELFORMAT_RGB555);
    SDL_Surface* mid = SDL_CreateRGBSurfaceWithFormat(0, kPageW, kPageH, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kWinW, kWinH, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!src || !mid || !dst) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Rect full{0, 0, kWinW, kWinH};
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, mid, nullptr);
        SDL_SoftStretch(mid, nullptr, dst, &full);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWinW * kWinH * 4);
    SDL_FreeSurface(src);
    SDL_FreeSurface(mid);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_Present_Stretch_SdlSoftStretch)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

void BM_Present_Memcpy(benchmark::State& state) {
    std::vector<uint32_t> from(kWinW * kWinH, 0x123456), to(kWinW * kWinH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWinW * kWinH * 4);
}
BENCHMARK(BM_Present_Memcpy)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

// A 16 x 16 sprite, half of it transparent: a diamond of opaque pixels on the key colour.
std::unique_ptr<Image> HalfTransparentSprite(int depth) {
    auto sprite = std::make_unique<Image>(16, 16, depth);
    sprite->SetTransparentColor(0xFF00FF);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = x < 8 ? 7 - x : x - 8, dy = y < 8 ? 7 - y : y - 8;
            const bool opaque = dx + dy < 8 || (x >= 6 && x < 10);
            sprite->PutPixel(x, y,
                             opaque ? static_cast<uint32_t>(0x1234 + x + y) : sprite->GetTransparentColor());
        }
    sprite->Compress(true);
    return sprite;
}

void SpriteBench(benchmark::State& state, uint32_t flags) {
    MemoryPage page(kPageW, kPageH, 15);
    auto sprite = HalfTransparentSprite(15);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            sprite->PutImage(&page, (i * 37) % (kPageW - 16), (i * 13) % (kPageH - 16), flags);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_Sprites_RunList(benchmark::State& state) {
    SpriteBench(state, PUT_AUTO);
}
BENCHMARK(BM_Sprites_RunList)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

void BM_Sprites_Keyed(benchmark::State& state) {
    SpriteBench(state, PUT_TRANSPARENT);
}
BENCHMARK(BM_Sprites_Keyed)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

// The real baseline: the same sprites as a tight keyed loop over raw arrays, as a hand-written
// blitter would do it (no clipping, no flags, no image object).
void BM_Sprites_TightKeyed(benchmark::State& state) {
    auto sprite = HalfTransparentSprite(15);
    std::vector<uint16_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[y * 16 + x] = static_cast<uint16_t>(sprite->GetPixel(x, y));
    const uint16_t key = static_cast<uint16_t>(sprite->GetTransparentColor());
    std::vector<uint16_t> page(kPageW * kPageH);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            uint16_t* d = page.data() + ((i * 13) % (kPageH - 16)) * kPageW + (i * 37) % (kPageW - 16);
            const uint16_t* s = pixels.data();
            for (int y = 0; y < 16; ++y, d += kPageW, s += 16)
                for (int x = 0; x < 16; ++x)
                    if (s[x] != key) d[x] = s[x];
        }
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Sprites_TightKeyed)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

// One frame of the game: clear, 25 x 13 tiles of 7 x 7, 40 sprites, a line of text, and the
// present: the page stretched into 960 x 600 window memory.
void BM_Frame(benchmark::State& state) {
    MemoryPage page(kPageW, kPageH, 15);
    std::vector<uint32_t> window(kWinW * kWinH);
    std::vector<std::unique_ptr<Image>> tiles;
    for (int t = 0; t < 8; ++t) {
        auto tile = std::make_unique<Image>(7, 7, 16);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                tile->PutPixel(x, y, static_cast<uint32_t>(0x8000 + t * 0x421 + x * 3 + y));
        tiles.push_back(std::move(tile));
    }
    auto sprite = HalfTransparentSprite(16);
    Font font(false);
    for (int c = 32; c < 128; ++c) {
        auto* glyph = new Image(5, 7, 16);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                glyph->PutPixel(x, y, ((x + y + c) & 1) ? 0xFFFF : 0);
        font.SetGlyph(static_cast<uint32_t>(c), glyph);
    }
    for (auto _ : state) {
        page.Box(0, 0, kPageW - 1, kPageH - 1, 0);
        page.SetClip(0, 0, 159, 90);
        for (int ty = 0; ty < 13; ++ty)
            for (int tx = 0; tx < 25; ++tx)
                tiles[(tx + ty) % 8]->PutImage(&page, tx * 7 - 3, ty * 7, PUT_AUTO);
        for (int i = 0; i < 40; ++i)
            sprite->PutImage(&page, (i * 29) % 150 - 4, (i * 17) % 85, PUT_AUTO);
        page.SetClip(-1, -1, -1, -1);
        font.PutString(&page, 2, 92, "SCORE 0012345  SPEED 3", PUT_AUTO);
        const platform::PixelSource source{page.GetData(),  kPageW,          kPageH,
                                           page.GetPitch(), page.GetDepth(), nullptr};
        platform::StretchToXrgb(source, window.data(), kWinW, kWinH, kWinW * 4);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

// Keeps each benchmark's processor time per iteration (seconds; steadier than wall time on a busy
// machine) to print the ratios after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations <= 0 || run.error_occurred) continue;
            // A repeated case counts by its fastest run, a single one by its only run.
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (run.run_type == Run::RT_Aggregate && !fastest) continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
            seconds[run.run_name.function_name] =
                run.cpu_accumulated_time / static_cast<double>(run.iterations);
            for (const auto& [name, counter] : run.counters)
                counters[run.run_name.function_name + "." + name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> counters;
};

void PrintRatio(const RatioReporter& r, const char* label, const char* a, const char* b, const char* target,
                bool (*met)(double)) {
    const auto ia = r.seconds.find(a), ib = r.seconds.find(b);
    if (ia == r.seconds.end() || ib == r.seconds.end() || ib->second <= 0) {
        std::printf("  %-34s n/a (not run)\n", label);
        return;
    }
    const double ratio = ia->second / ib->second;
    std::printf("  %-34s %6.2f   target %-8s %s\n", label, ratio, target, met(ratio) ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nGraphics speed targets (processor time, fastest of 5, measured side by side in this run):\n");
    PrintRatio(reporter, "present: ours / SDL_BlitScaled (32->32)", "BM_Present_Stretch_Ours",
               "BM_Present_Stretch_SdlBlitScaled", "< 1.0", [](double r) { return r < 1.0; });
    PrintRatio(reporter, "present: ours / SDL_SoftStretch", "BM_Present_Stretch_Ours",
               "BM_Present_Stretch_SdlSoftStretch", "< 1.0", [](double r) { return r < 1.0; });
    PrintRatio(reporter, "sprites: keyed / run list", "BM_Sprites_Keyed", "BM_Sprites_RunList", ">= 2.0",
               [](double r) { return r >= 2.0; });
    const auto frame = reporter.seconds.find("BM_Frame");
    if (frame != reporter.seconds.end())
        std::printf("  %-34s %6.1f us (%.0f frames per second drawn and presented)\n", "whole frame",
                    frame->second * 1e6, 1.0 / frame->second);

    // The speed goals, each from this one run: ratios of processor times measured side by side for
    // the graphics, and the game program's own runs for the rest.
    std::printf("\nSpeed goals (this run):\n");
    PrintRatio(reporter, "sprites: tight keyed / run lists", "BM_Sprites_TightKeyed", "BM_Sprites_RunList",
               ">= 1.5", [](double r) { return r >= 1.5; });
    PrintRatio(reporter, "present 960x600: ours / memcpy", "BM_Present_Stretch_Ours", "BM_Present_Memcpy",
               "<= 0.6", [](double r) { return r <= 0.6; });
    auto figure = [&](const char* label, const char* key, const char* unit, const char* target,
                      bool (*met)(double)) {
        const auto it = reporter.counters.find(key);
        if (it == reporter.counters.end()) {
            std::printf("  %-34s n/a (not run)\n", label);
            return;
        }
        std::printf("  %-34s %6.1f %-4s target %-8s %s\n", label, it->second, unit, target,
                    met(it->second) ? "met" : "MISSED");
    };
    figure("headless play, game s per wall s", "BM_Game_HeadlessPlay.game_s_per_wall_s", "x", ">= 1000",
           [](double v) { return v >= 1000; });
    figure("headless play, game s per cpu s", "BM_Game_HeadlessPlay.game_s_per_cpu_s", "x", "(info)",
           [](double) { return true; });
    figure("window: start, first frame, quit", "BM_Game_WindowStartup.wall_ms", "ms", "<= 150",
           [](double v) { return v <= 150; });
    figure("window 960x600 play: peak RSS", "BM_Game_Window960x600At60Fps.peak_rss_mb", "MB", "<= 40",
           [](double v) { return v <= 40; });
    figure("window 960x600 at 60 fps: cpu", "BM_Game_Window960x600At60Fps.cpu_percent", "%", "<= 5",
           [](double v) { return v <= 5; });
    figure("window 60 fps: cpu, whole run", "BM_Game_Window960x600At60Fps.cpu_percent_whole_run",
           "%", "(info)", [](double) { return true; });
    figure("window 960x600 at 60 fps: rate", "BM_Game_Window960x600At60Fps.fps", "fps", "(info)",
           [](double) { return true; });
    benchmark::Shutdown();
    return 0;
}
