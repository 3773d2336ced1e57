// levelbot: finds a run that finishes a level without the cheat keys and writes it as a demo.
//
//   levelbot [options] data/levelN.dat
//     -o FILE        the demo to write (default: levelN.demo in the working folder)
//     --budget S     seconds of searching before deaths are accepted at once (default 1100)
//     --seed N       the run's random seed (default 1)
//     --verbose      report every segment and every step back
//
// The level file must lie in the data folder of a program folder (beside images/ and sounds/);
// the game plays it as level N from a fresh start (no upgrades), headless, at 100 passes a second.
// It prints the deaths (with where the view was) and the play time; exit 0 when the level was
// finished, 1 when no run finished it, 2 for bad arguments.

#include "framework/Environment.h"
#include "framework/ProgramPath.h"
#include "game/DemoSession.h"
#include "game/GSGame.h"
#include "game/Vantor.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessWindowControl.h"
#include "tools/levelbot/Search.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

// The game as the search runs it: the forked trials of a move do not draw (their pictures are
// never looked at); the run that is kept draws as the game does.
class SearchVantor : public CVantor {
  public:
    void Render(Nuvo::Graphic::GFXPage& page) override {
        if (!LevelBot::IsTrial()) CVantor::Render(page);
    }

  protected:
    void PresentFrame() override {
        if (!LevelBot::IsTrial()) CVantor::PresentFrame();
    }
};

SearchVantor theVantor;

namespace {

int Usage(const char* why) {
    std::fprintf(
        stderr,
        "levelbot: %s\nusage: levelbot [-o DEMO] [--budget SECONDS] [--seed N] [--verbose] data/levelN.dat\n",
        why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string levelFile, out;
    LevelBot::Settings settings;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "-o") {
            const char* v = value();
            if (!v) return Usage("-o needs a file");
            out = v;
        } else if (a == "--budget") {
            const char* v = value();
            if (!v || std::atof(v) <= 0) return Usage("--budget needs a number of seconds");
            settings.budgetSeconds = std::atof(v);
        } else if (a == "--seed") {
            const char* v = value();
            if (!v) return Usage("--seed needs a number");
            seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        } else if (a == "--verbose") {
            settings.verbose = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (levelFile.empty()) {
            levelFile = a;
        } else {
            return Usage("one level file only");
        }
    }
    if (levelFile.empty()) return Usage("no level file given");

    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path level = fs::absolute(levelFile, ec);
    std::smatch match;
    const std::string name = level.filename().string();
    if (!std::regex_match(name, match, std::regex("level([1-4])\\.dat")))
        return Usage("the level file must be named level1.dat ... level4.dat");
    if (!fs::is_regular_file(level)) return Usage(("cannot find " + levelFile).c_str());
    settings.level = std::stoi(match[1]);
    const fs::path programFolder = level.parent_path().parent_path();
    if (level.parent_path().filename() != "data")
        return Usage("the level file must lie in a program folder's data folder");
    if (out.empty()) out = "level" + std::to_string(settings.level) + ".demo";
    out = fs::absolute(out, ec).string();

    Nuvo::SetProgramExecutablePath((programFolder / "Release" / "levelbot").string());
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::ConnectInputToWindow();
    Vantor::RunOptions options;
    options.headless = true;
    options.dt = 0.01;
    options.seed = seed;
    options.level = settings.level;
    options.frameworkArgs = {"vantor"};
    std::srand(seed);
    CGSGame::startLevel = settings.level;
    Vantor::DemoSession demo;
    std::string error;
    options.record = out;
    if (!demo.BeginRecording(options, error)) {
        std::fprintf(stderr, "levelbot: %s\n", error.c_str());
        return 2;
    }
    platform::SetVirtualStep(options.dt);
    Nuvo::Gamebase::Keystone::SetProcessCommandLine("vantor");

    const auto started = std::chrono::steady_clock::now();
    LevelBot::Driver driver(settings);
    theVantor.SetScript(&driver);
    const int result = theVantor.Run();
    theVantor.SetScript(nullptr);
    // Only the run that finished the level (or the first process, when nothing did) gets here.
    const LevelBot::Outcome& o = driver.Result();
    if (result == 1) {
        std::fprintf(stderr, "levelbot: the game could not start\n");
        return 1;
    }
    if (!o.finished) {
        std::fprintf(stderr, "levelbot: no run finished level %d\n", settings.level);
        return 1;
    }
    if (!demo.FinishRecording(theVantor, out, error)) {
        std::fprintf(stderr, "levelbot: %s\n", error.c_str());
        return 1;
    }
    const double searched = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long seconds = o.gamePasses / 100;
    std::printf("level %d finished: %d death%s%s%s, play time %ld:%02ld (%ld passes), demo %s\n",
                settings.level, o.deaths, o.deaths == 1 ? "" : "s", o.deathsAt.empty() ? "" : " at ",
                o.deathsAt.c_str(), seconds / 60, seconds % 60, o.passes, out.c_str());
    std::printf("(this search process ran %.0f s)\n", searched);
    std::fflush(stdout);
    driver.ReportFinished();
    Nuvo::Environment::Instance().RemoveService("Application");
    return 0;
}
