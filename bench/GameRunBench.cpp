// The game program itself, run as a player or a test would run it, in a folder of its own (a fresh
// temporary working folder, so settings.ini and shots land there):
// - headless scripted play of level 1 (bench/level1-play.txt): game seconds per wall second;
// - the window (needs an X display, for example under xvfb-run): start-up, the first frame and an
//   immediate quit, and 960 x 600 play at a 60 fps frame cap: peak memory and processor load.
// Counters carry the figures; GraphicsBench.cpp's main prints them against their goals.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0; // user + system of the program
    double peakRssMb = 0;
    // With a steady window: processor seconds / wall seconds between its two ends (0: not measured).
    double steadyLoad = 0;
};

// Processor seconds the process and its waited-for children have used so far (from /proc; -1 when
// it cannot be read).
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')'); // the command name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime, stime, cutime and cstime are fields 14 to 17.
    for (int n = 3; n <= 17 && (fields >> field); ++n)
        if (n >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs the game with `args` in a fresh working folder and waits for it. With steadyFrom < steadyTo
// (seconds after the start), the load between those two moments is measured as well: play without
// the start-up.
ChildRun RunGame(const std::vector<std::string>& args, double steadyFrom = 0, double steadyTo = 0) {
    ChildRun result;
    char folder[] = "/tmp/vantor_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) return result;
    std::vector<std::string> all = {VANTOR_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder) != 0) _exit(127);
        // The game's own diagnostics are not part of the benchmark's output.
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        rusage usage{};
        pid_t done = 0;
        if (steadyFrom < steadyTo) {
            double cpuFrom = -1, cpuTo = -1;
            auto seconds = [&] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            };
            while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0) {
                const double now = seconds();
                if (cpuFrom < 0 && now >= steadyFrom) cpuFrom = ProcessCpuSeconds(pid);
                if (cpuTo < 0 && now >= steadyTo) {
                    cpuTo = ProcessCpuSeconds(pid);
                    if (cpuFrom >= 0 && cpuTo >= cpuFrom)
                        result.steadyLoad = (cpuTo - cpuFrom) / (steadyTo - steadyFrom);
                }
                usleep(2000);
            }
        }
        if (done == pid || wait4(pid, &status, 0, &usage) == pid) {
            result.wallSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                                usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
            result.peakRssMb = usage.ru_maxrss / 1024.0; // kilobytes on Linux
            result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}

// A script written into the temporary folder of the benchmark program.
std::string WriteScript(const std::string& name, const std::string& text) {
    const fs::path path =
        fs::temp_directory_path() / ("vantor_bench_" + std::to_string(getpid()) + "_" + name);
    std::ofstream(path) << text;
    return path.string();
}

// Loop passes a script lets run: waits, and two for a tap or click (down, then up).
long ScriptPasses(const std::string& file) {
    std::ifstream in(file);
    long passes = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        long n = 0;
        words >> word;
        if (word == "wait" && (words >> n)) passes += n;
        if (word == "tap" || word == "click") passes += 2;
    }
    return passes;
}

void BM_Game_HeadlessPlay(benchmark::State& state) {
    const std::string script = VANTOR_BENCH_DIR "/level1-play.txt";
    const double gameSeconds = ScriptPasses(script) * 0.01; // the headless default step
    ChildRun run;
    for (auto _ : state) {
        run = RunGame({"--headless", "--script", fs::absolute(script).string()});
        state.SetIterationTime(run.wallSeconds);
    }
    if (!run.ok || run.wallSeconds <= 0) {
        state.SkipWithError("the headless run failed");
        return;
    }
    state.counters["game_s"] = gameSeconds;
    state.counters["game_s_per_wall_s"] = gameSeconds / run.wallSeconds;
    state.counters["game_s_per_cpu_s"] = gameSeconds / std::max(run.cpuSeconds, 1e-6);
}
BENCHMARK(BM_Game_HeadlessPlay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

bool HaveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return true;
    state.SkipWithError("no X display (run under xvfb-run)");
    return false;
}

// Start-up, one frame and a quit: an upper bound of the time to the first frame.
void BM_Game_WindowStartup(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    const std::string script = WriteScript("startup.txt", "wait 1\nquit\n");
    ChildRun run;
    for (auto _ : state) {
        run = RunGame({"--script", script});
        state.SetIterationTime(run.wallSeconds);
    }
    std::remove(script.c_str());
    if (!run.ok) {
        state.SkipWithError("the windowed run failed");
        return;
    }
    state.counters["wall_ms"] = run.wallSeconds * 1000;
    state.counters["peak_rss_mb"] = run.peakRssMb;
}
BENCHMARK(BM_Game_WindowStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The window at 960 x 600 (menu key 6), level 1 with fire held, capped at 60 frames a second:
// about 11 seconds. The load of play is measured from 3 to 9 seconds, after the start-up (loading,
// the check of each music track) that the start-up row measures; the whole run's load is kept too.
void BM_Game_Window960x600At60Fps(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    const std::string script =
        WriteScript("play60.txt", "tap 6\nwait 20\ntap P\nwait 10\ndown RControl\nwait 620\nquit\n");
    const long passes = ScriptPasses(script);
    ChildRun run;
    for (auto _ : state) {
        run = RunGame({"--fps", "60", "--script", script}, 3.0, 9.0);
        state.SetIterationTime(run.wallSeconds);
    }
    std::remove(script.c_str());
    if (!run.ok || run.wallSeconds <= 0 || run.steadyLoad <= 0) {
        state.SkipWithError("the windowed run failed");
        return;
    }
    state.counters["cpu_percent"] = 100.0 * run.steadyLoad;
    state.counters["cpu_percent_whole_run"] = 100.0 * run.cpuSeconds / run.wallSeconds;
    state.counters["fps"] = passes / run.wallSeconds;
    state.counters["peak_rss_mb"] = run.peakRssMb;
}
BENCHMARK(BM_Game_Window960x600At60Fps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
