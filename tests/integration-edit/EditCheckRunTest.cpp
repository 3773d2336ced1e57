// The editor's level check through the real program: F6 runs the level search (the levelbot built
// beside the game) on the edited level in a background process, the status line reaches a result
// and the hard spots are marked; F7 plays the run in the game's window and a key returns to the
// editor; Escape (or the end of the game) during a check ends the search process.
//
// The game runs on SDL's dummy video driver with a capped frame rate, so the script's passes take
// real time while the search runs beside it (a headless run's clock is virtual and would not wait
// for it). The level is a small one of the test's own, walled off so that the search stops at the
// wall after a short budget.
#include "game/Level.h"
#include "game/Unit.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>
#include <png.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

// The page as 0xRRGGBB pixels (160 x 100); empty when the file is not a readable PNG.
std::vector<uint32_t> ReadPage(const fs::path& p, int& width) {
    std::vector<uint32_t> pixels;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    width = 0;
    if (!png_image_begin_read_from_file(&image, p.c_str())) return pixels;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return pixels;
    width = static_cast<int>(image.width);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back(static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
    return pixels;
}

// Pixels in a rectangle of the page that are strongly red (a death) or yellow (a step back).
int CountMarks(const std::vector<uint32_t>& page, int width, int x1, int y1, int x2, int y2, bool yellow) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const uint32_t p = page[static_cast<size_t>(y) * width + x];
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            n += r > 200 && b < 100 && (yellow ? g > 180 : g < 100);
        }
    return n;
}

// A file of /proc, read with the C library: a process that ends meanwhile gives "" rather than
// a stream error.
std::string ReadProc(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, got);
        std::fclose(f);
    }
    return text;
}

// The process ids whose parent is `parent`.
std::vector<int> ChildrenOf(int parent) {
    std::vector<int> children;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadProc(entry.path().string() + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            children.push_back(std::stoi(name));
    }
    return children;
}

bool ProcessExists(int pid) {
    return fs::exists("/proc/" + std::to_string(pid));
}

class EditCheckRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_editcheck_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds"});
        fs::create_symlink(VANTOR_LEVELBOT, program / "Release" / "levelbot");
        fs::create_directories(program / "data");
        fs::create_directories(root / "tmp");
        WalledLevel().SaveLevelFile((program / "data" / "level1.dat").string());
    }

    // A corridor `columns` wide (floor and ceiling) with a boss starting at `bossX`.
    static CLevel Corridor(int columns, int bossX) {
        CLevel level;
        level.Create(columns, CLevel::kRows);
        for (int x = 0; x < level.width; ++x) {
            level.SetTile(x, 0, 2);
            level.SetTile(x, CLevel::kRows - 1, 2);
        }
        CUnit* boss = CreateUnit(CUnit::TYPE_ENEMY);
        boss->type = CUnit::TYPE_ENEMY;
        boss->startX = bossX;
        boss->x = 160;
        boss->y = 45;
        boss->hp = 5;
        boss->flags = CUnit::Boss | CUnit::HoldScroll;
        level.pendingUnits.push_back(boss);
        return level;
    }

    // An open corridor with the boss at its end: a search that keeps going.
    static CLevel OpenLevel(int columns) { return Corridor(columns, columns * 7 - 160); }

    // A short level with a wall across the play field at column 6 (x=42), which the ship meets
    // within seconds, and its boss behind it: a search that stops at the wall.
    static CLevel WalledLevel() {
        CLevel level = Corridor(60, 300);
        for (int y = 0; y < CLevel::kRows; ++y)
            level.SetTile(6, y, 2);
        return level;
    }

    // Starts the game on the dummy video driver with a script, at 100 passes a second; its pid.
    int StartGame(const std::string& script, int budgetSeconds) {
        WriteFile(work / "s.txt", script);
        const std::string command = "cd " + Quote(work.string()) + " && exec env SDL_VIDEODRIVER=dummy " +
                                    "SDL_AUDIODRIVER=dummy TMPDIR=" + Quote((root / "tmp").string()) +
                                    " VANTOR_CHECK_BUDGET=" + std::to_string(budgetSeconds) + " " +
                                    Quote(Binary().string()) +
                                    " --fps 100 --script s.txt --trace t.txt > out.txt 2> err.txt";
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return 0;
        return pid;
    }

    // Waits for the game to end; its exit status (-1: not a normal exit).
    static int WaitGame(int pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The level search the game started (its child), looked for during `seconds`; 0 if none.
    static int FindSearch(int game, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            for (int child : ChildrenOf(game))
                if (ReadProc("/proc/" + std::to_string(child) + "/cmdline").find("levelbot") != std::string::npos)
                    return child;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    bool ScratchEmpty() const { return fs::is_empty(root / "tmp"); }
};

const char* const kOpenEditor = "wait 10\ntap E\nwait 5\n";
// An edit: tile 3 painted over the top wall at column 21.
const char* const kEdit = "tap 78\nwait 1\ntap 78\nwait 1\ntap 78\nwait 1\nmouse 150 3\nclick left\nwait 2\n";

} // namespace

TEST_F(EditCheckRun, F6ReachesAResultWithHardSpotsAndF7PlaysTheRunThenReturns) {
    std::string script = kOpenEditor;
    script += kEdit;
    // The running check is caught at once: on this small level the search may end within a second.
    script += "shot before.png\ntap F6\nwait 3\nshot running.png\n"
              // The budget of 15 s and the search's start and end fit in 25 s.
              "wait 2400\nshot result.png\n"
              // Escape well within the run (the ship meets the wall about 2 s into play).
              "tap F7\nwait 50\nshot run.png\ntap Escape\nwait 30\nshot back.png\nquit\n";
    const int game = StartGame(script, 15);
    ASSERT_GT(game, 0);
    ASSERT_EQ(WaitGame(game), 0) << Errors();

    int width = 0;
    const std::vector<uint32_t> before = ReadPage(work / "before.png", width);
    ASSERT_EQ(width, 160);
    const std::vector<uint32_t> running = ReadPage(work / "running.png", width);
    const std::vector<uint32_t> result = ReadPage(work / "result.png", width);
    const std::vector<uint32_t> back = ReadPage(work / "back.png", width);
    ASSERT_EQ(result.size(), before.size());
    ASSERT_EQ(back.size(), before.size());
    auto statusLine = [](const std::vector<uint32_t>& page) {
        return std::vector<uint32_t>(page.begin() + 91 * 160, page.begin() + 91 * 160 + 140 * 9);
    };
    // The status line: the read-outs, then the progress, then the result.
    EXPECT_NE(statusLine(running), statusLine(before));
    EXPECT_NE(statusLine(result), statusLine(running));
    // The hard spots in front of the wall (x=42; the view is at 0): where the search stepped back
    // (yellow) and, given the time, where it died (red).
    EXPECT_GT(CountMarks(result, 160, 15, 10, 41, 80, false) + CountMarks(result, 160, 15, 10, 41, 80, true), 4);
    EXPECT_EQ(CountMarks(before, 160, 15, 10, 41, 80, false) + CountMarks(before, 160, 15, 10, 41, 80, true), 0);

    // F7: the run plays from the title into level 1; Escape brings the editor back as it was,
    // marks and result included.
    std::vector<std::string> states;
    bool level = false;
    for (const TraceLine& t : Trace()) {
        if (t.what.rfind("state=", 0) == 0) states.push_back(t.what.substr(6));
        level = level || t.what == "level=1";
    }
    EXPECT_EQ(states, (std::vector<std::string>{"GSMenu", "GSEdit", "GSMenu", "GSGame", "GSEdit"}));
    EXPECT_TRUE(level);
    const std::vector<uint32_t> run = ReadPage(work / "run.png", width);
    EXPECT_NE(run, result);
    EXPECT_EQ(back, result);
    // The check's files are gone with the game.
    EXPECT_TRUE(ScratchEmpty());
}

TEST_F(EditCheckRun, EscapeDuringACheckEndsTheSearchProcessAndSoDoesQuitting) {
    // A long level and budget: the search is still running when Escape leaves the editor.
    ASSERT_TRUE(OpenLevel(400).SaveLevelFile((program / "data" / "level1.dat").string()));
    std::string script = kOpenEditor;
    script += kEdit;
    // Escape 3 s after F6, the quit 15 s after that.
    script += "tap F6\nwait 300\ntap Escape\nwait 1500\nquit\n";
    const int game = StartGame(script, 600);
    ASSERT_GT(game, 0);
    const int search = FindSearch(game, 10);
    EXPECT_GT(search, 0) << "F6 started no search";
    // Within 10 s of its start, so after Escape and long before the quit, the search is gone
    // (killed and reaped: no zombie entry either) while the game still runs on the title.
    bool goneWhileRunning = false;
    for (int i = 0; i < 500 && search > 0; ++i) {
        if (waitpid(game, nullptr, WNOHANG) != 0) break;
        if (!ProcessExists(search)) {
            goneWhileRunning = waitpid(game, nullptr, WNOHANG) == 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(goneWhileRunning);
    EXPECT_TRUE(ChildrenOf(game).empty());
    EXPECT_EQ(WaitGame(game), 0) << Errors();
    EXPECT_TRUE(ScratchEmpty());

    // Quitting the game during a check: the search does not outlive it. (The work left unsaved
    // above would be offered first.)
    fs::remove(program / "data" / "autosave-level1.dat");
    script = kOpenEditor;
    script += kEdit;
    script += "tap F6\nwait 300\nquit\n";
    const int second = StartGame(script, 600);
    ASSERT_GT(second, 0);
    const int search2 = FindSearch(second, 10);
    EXPECT_GT(search2, 0);
    EXPECT_EQ(WaitGame(second), 0) << Errors();
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = search2 <= 0 || !ProcessExists(search2);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone);
    EXPECT_TRUE(ScratchEmpty());
}
