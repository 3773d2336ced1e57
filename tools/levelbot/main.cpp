// levelbot: finds a run that finishes a level without the cheat keys and writes it as a demo.
//
//   levelbot [options] LEVELFILE
//     --level N      the level number the file is played as (1-4; default: from a name levelN.dat)
//     -o FILE        the demo to write (default: levelN.demo in the working folder)
//     --budget S     seconds of searching; past half of it deaths are accepted at once, at its end
//                    the search stops unfinished (default 600)
//     --jobs N       processes sharing the tries of a move (default 1; helpers follow the kept run)
//     --fork-tries   every try in a forked process instead of an in-memory copy (slower; the
//                    search before in-memory copies, kept for comparison)
//     --seed N       the run's random seed (default 1)
//     --json         warnings, progress and the result as JSON lines on stdout (see Report.h)
//     --verbose      report every segment and every step back
//
// The game plays the file as level N from a fresh start (no upgrades), headless, at 100 passes a
// second, in a program folder: the file's own when it is that folder's data/levelN.dat, else a
// temporary one holding a copy of it beside the built program's images and sounds. Exit 0 when
// the level was finished, 1 when not (the run so far is written as the demo), 2 for bad arguments.

#include "framework/Environment.h"
#include "framework/ProgramPath.h"
#include "game/DemoSession.h"
#include "game/GSGame.h"
#include "game/Level.h"
#include "game/Vantor.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessWindowControl.h"
#include "tools/levelbot/LevelCheck.h"
#include "tools/levelbot/Report.h"
#include "tools/levelbot/Search.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;

// The game as the search runs it: the tries of a move do not draw (their pictures are never
// looked at); the run that is kept draws as the game does. Tries played in memory run their loop
// passes from inside the pass that decides, through the PassRunner.
class SearchVantor : public CVantor, public LevelBot::PassRunner {
  public:
    void Render(Nuvo::Graphic::GFXPage& page) override {
        if (!LevelBot::IsTrial()) CVantor::Render(page);
    }

    bool ContinuePass() override {
        // The pass's start has run: skip it, and take back the clock step the loop adds first.
        skipPassStart = true;
        platform::SetVirtualTime(platform::VirtualTime() - platform::VirtualStep());
        return LoopPass();
    }

    bool NextPass() override { return LoopPass(); }

  protected:
    void PresentFrame() override {
        if (!LevelBot::IsTrial()) CVantor::PresentFrame();
    }

    void OnPassStart() override {
        if (skipPassStart) {
            skipPassStart = false;
            return;
        }
        CVantor::OnPassStart();
    }

  private:
    bool skipPassStart = false;
};

SearchVantor theVantor;

namespace {

int Usage(const char* why) {
    std::fprintf(stderr,
                 "levelbot: %s\nusage: levelbot [--level N] [-o DEMO] [--budget SECONDS] [--jobs N] [--seed N] "
                 "[--fork-tries] [--json] [--verbose] LEVELFILE\n",
                 why);
    return 2;
}

bool IsProgramFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "images", ec) && fs::is_directory(folder / "sounds", ec);
}

// The program folder of the built game: beside or above the folder of this executable.
fs::path BuiltProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    for (fs::path folder = exe.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (IsProgramFolder(folder)) return folder;
        if (folder == folder.root_path()) break;
    }
    return {};
}

// A program folder of its own for a level file that is not a program folder's data/levelN.dat:
// the file copied in as data/levelN.dat, images and sounds linked from the built program's.
fs::path TemporaryProgramFolder(const fs::path& levelFile, int level, const fs::path& built, std::string& error) {
    // Under $TMPDIR when set (the editor's check gives the search a folder it removes itself).
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/levelbot-XXXXXX";
    char* name = pattern.data();
    if (mkdtemp(name) == nullptr) {
        error = "cannot create a temporary program folder";
        return {};
    }
    const fs::path folder = name;
    std::error_code ec;
    fs::create_directories(folder / "data", ec);
    if (!ec) fs::copy_file(levelFile, folder / "data" / ("level" + std::to_string(level) + ".dat"), ec);
    if (!ec) fs::create_directory_symlink(built / "images", folder / "images", ec);
    if (!ec) fs::create_directory_symlink(built / "sounds", folder / "sounds", ec);
    if (ec) {
        error = "cannot prepare " + folder.string() + ": " + ec.message();
        fs::remove_all(folder, ec);
        return {};
    }
    return folder;
}

// A search stopped from outside (Ctrl+C, a kill) ends without its clean-up. A small process of
// its own waits until every process of the search has ended (the last holder of the pipe's
// writing end is gone) and then removes the temporary folder.
void RemoveWhenTheSearchEnds(const fs::path& folder) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid > 0) {
        close(fds[0]); // the writing end stays open here and in every process forked from here
        return;
    }
    close(fds[1]);
    // Out of the search's process group (a Ctrl+C there must not end this one first), and not
    // holding the search's output open for whoever reads it to its end.
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    char c;
    while (read(fds[0], &c, 1) != 0 && errno == EINTR) {
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    _exit(0);
}

} // namespace

int main(int argc, char** argv) {
    // stdout's buffer lies outside the heap and the data segment, which tries played in memory
    // write back: text already buffered stays as it is.
    void* buffer = mmap(nullptr, 1 << 16, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buffer != MAP_FAILED)
        std::setvbuf(stdout, static_cast<char*>(buffer), isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, 1 << 16);
    std::string levelFile, out;
    LevelBot::Settings settings;
    // One process: the tries on in-memory copies scan a few MB per try, and on the 2-core build
    // machines two such processes slow each other down more than they share (see the README).
    settings.jobs = 1;
    settings.level = 0;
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
        } else if (a == "--level") {
            const char* v = value();
            const int n = v ? std::atoi(v) : 0;
            if (n < 1 || n > CGSGame::kLastLevel) return Usage("--level needs a level number 1-4");
            settings.level = n;
        } else if (a == "--jobs") {
            const char* v = value();
            const int n = v ? std::atoi(v) : 0;
            if (n < 1 || n > 64) return Usage("--jobs needs a number 1-64");
            settings.jobs = n;
        } else if (a == "--seed") {
            const char* v = value();
            if (!v) return Usage("--seed needs a number");
            seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        } else if (a == "--fork-tries") {
            settings.forkTries = true;
        } else if (a == "--json") {
            settings.json = true;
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

    std::error_code ec;
    const fs::path level = fs::absolute(levelFile, ec);
    if (!fs::is_regular_file(level, ec)) return Usage(("cannot find " + levelFile).c_str());
    std::smatch match;
    const std::string name = level.filename().string();
    const bool named = std::regex_match(name, match, std::regex("level([1-4])\\.dat"));
    if (settings.level == 0) {
        if (!named) return Usage("give the level number with --level N (the file is not named level1.dat ... level4.dat)");
        settings.level = std::stoi(match[1]);
    }
    CLevel map;
    if (!map.LoadLevelFile(level.string()) || map.width <= 0)
        return Usage((levelFile + " is not a readable level file").c_str());
    settings.levelWidth = map.width * CLevel::kTileSize;
    for (const std::string& warning : LevelBot::CheckLevel(map))
        LevelBot::PrintWarning(settings, warning);
    map.ClearUnits();

    // The program folder the game runs in.
    fs::path programFolder = level.parent_path().parent_path();
    fs::path temporary;
    const bool inPlace = named && std::stoi(match[1]) == settings.level &&
                         level.parent_path().filename() == "data" && IsProgramFolder(programFolder);
    if (!inPlace) {
        const fs::path built = BuiltProgramFolder();
        if (built.empty()) return Usage("cannot find the built program's images and sounds");
        std::string error;
        temporary = TemporaryProgramFolder(level, settings.level, built, error);
        if (temporary.empty()) return Usage(error.c_str());
        programFolder = temporary;
        RemoveWhenTheSearchEnds(temporary);
    }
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
    auto cleanUp = [&]() {
        if (!temporary.empty()) fs::remove_all(temporary, ec);
    };
    if (!demo.BeginRecording(options, error)) {
        std::fprintf(stderr, "levelbot: %s\n", error.c_str());
        cleanUp();
        return 2;
    }
    platform::SetVirtualStep(options.dt);
    Nuvo::Gamebase::Keystone::SetProcessCommandLine("vantor");

    LevelBot::Driver driver(settings);
    driver.SetPassRunner(&theVantor);
    theVantor.SetScript(&driver);
    const int result = theVantor.Run();
    theVantor.SetScript(nullptr);
    // Only the run that ended the search (or the first process, when the game did not start)
    // gets here.
    const LevelBot::Outcome& o = driver.Result();
    if (result == 1 || !o.ended) {
        std::fprintf(stderr, "levelbot: the game could not start\n");
        cleanUp();
        return 2;
    }
    if (!demo.FinishRecording(theVantor, out, error)) {
        std::fprintf(stderr, "levelbot: %s\n", error.c_str());
        cleanUp();
        return 2;
    }
    LevelBot::PrintResult(settings, o, LevelBot::Elapsed(), out);
    cleanUp();
    driver.ReportEnd();
    Nuvo::Environment::Instance().RemoveService("Application");
    return o.finished ? 0 : 1;
}
