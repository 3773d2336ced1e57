#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyLatch.h"
#include "platform/Module.h"
#include "platform/Notify.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/vantor_platform_XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Files, ModesCreateReadAppendAndRefuse) {
    TempDir dir;
    const std::string name = dir / "a.bin";
    int error = 0;

    EXPECT_EQ(platform::FileOpen(name, platform::FileMode::Read, &error), nullptr);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(platform::FileOpen(name, platform::FileMode::ReadWrite, &error), nullptr);

    platform::FileHandle f = platform::FileOpen(name, platform::FileMode::Write, &error);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platform::FileWrite(f, "hello", 5), 5);
    platform::FileClose(f);

    f = platform::FileOpen(name, platform::FileMode::Append);
    ASSERT_NE(f, nullptr);
    platform::FileSeek(f, 0, 0);
    EXPECT_EQ(platform::FileWrite(f, "!", 1), 1); // append ignores the position
    platform::FileClose(f);
    EXPECT_EQ(ReadAll(name), "hello!");

    f = platform::FileOpen(name, platform::FileMode::ReadShared);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platform::FileSize(f), 6);
    EXPECT_EQ(platform::FileSeek(f, -2, 2), 4);
    char buf[8] = {};
    EXPECT_EQ(platform::FileRead(f, buf, 8), 2);
    EXPECT_STREQ(buf, "o!");
    EXPECT_EQ(platform::FileRead(f, buf, 8), 0);
    EXPECT_EQ(platform::FileWrite(f, "x", 1), -1); // read-only
    platform::FileClose(f);

    EXPECT_EQ(platform::FileOpen(dir.path, platform::FileMode::Read, &error), nullptr); // a folder
    EXPECT_EQ(platform::FileOpen(name, static_cast<platform::FileMode>(7), &error), nullptr);
}

TEST(Files, BackslashAndSlashNameTheSameFile) {
    TempDir dir;
    fs::create_directory(dir / "data");
    std::ofstream(dir / "data/x.dat") << "X";
    std::string backslashed = dir.path + "\\data\\x.dat";
    platform::FileHandle f = platform::FileOpen(backslashed, platform::FileMode::Read);
    ASSERT_NE(f, nullptr);
    platform::FileClose(f);
    EXPECT_TRUE(platform::FileExists(backslashed));
    EXPECT_TRUE(platform::IsFolder(dir.path + "\\data"));
}

TEST(Files, RenameOverReplaces) {
    TempDir dir;
    std::ofstream(dir / "old") << "old";
    std::ofstream(dir / "new") << "new";
    EXPECT_TRUE(platform::RenameOver(dir / "new", dir / "old"));
    EXPECT_EQ(ReadAll(dir / "old"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));
    int error = 0;
    EXPECT_FALSE(platform::RenameOver(dir / "missing", dir / "old", &error));
    EXPECT_EQ(error, ENOENT);
}

// Saves start with CreateReplacement: a new file made exclusively under an unpredictable name
// beside the file it replaces, with that file's permissions.
TEST(Files, ReplacementsAreNewPrivateFilesBesideTheTarget) {
    TempDir dir;
    std::ofstream(dir / "level.dat") << "old";
    fs::permissions(dir / "level.dat",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string t1, t2, final1, final2;
    int error = -1;
    platform::FileHandle f1 = platform::CreateReplacement(dir / "level.dat", t1, final1, &error);
    platform::FileHandle f2 = platform::CreateReplacement(dir / "level.dat", t2, final2);
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_NE(t1, t2);
    EXPECT_EQ(fs::path(t1).parent_path(), fs::path(dir.path));
    EXPECT_EQ(t1.find(std::to_string(::getpid())), std::string::npos) << "no guessable part: " << t1;
    EXPECT_EQ(final1, dir / "level.dat");
    EXPECT_EQ(fs::status(t1).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(platform::FileWrite(f1, "new", 3), 3);
    platform::FileClose(f1);
    platform::FileClose(f2);
    platform::RemoveFile(t2);
    EXPECT_TRUE(platform::RenameOver(t1, final1));
    EXPECT_EQ(ReadAll(dir / "level.dat"), "new");
    EXPECT_EQ(fs::status(dir / "level.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(Files, ReplacementRefusesReadOnlyTargetsAndFollowsLinks) {
    TempDir dir;
    std::string temp, target;
    int error = 0;
    // Read-only (even for root, whom permissions do not stop): refused before anything is made.
    std::ofstream(dir / "ro.dat") << "keep";
    fs::permissions(dir / "ro.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(platform::CreateReplacement(dir / "ro.dat", temp, target, &error), nullptr);
    EXPECT_EQ(error, EACCES);
    EXPECT_TRUE(temp.empty());
    // A folder of that name: refused too.
    fs::create_directory(dir / "folder.dat");
    EXPECT_EQ(platform::CreateReplacement(dir / "folder.dat", temp, target, &error), nullptr);
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);

    // A link: the new file goes beside the file the link points to, and replaces that file.
    fs::create_directory(dir / "real");
    std::ofstream(dir / "real/level.dat") << "old";
    fs::create_symlink(dir / "real/level.dat", dir / "link.dat");
    platform::FileHandle f = platform::CreateReplacement(dir / "link.dat", temp, target);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(dir / "real"));
    EXPECT_EQ(fs::path(target), fs::canonical(dir / "real/level.dat"));
    platform::FileWrite(f, "new", 3);
    platform::FileClose(f);
    EXPECT_TRUE(platform::RenameOver(temp, target));
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    EXPECT_EQ(ReadAll(dir / "link.dat"), "new");
}

TEST(Files, ExecutableAndWorkingFolder) {
    std::string exe = platform::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe[0], '/');
    EXPECT_TRUE(fs::equivalent(exe, "/proc/self/exe"));
    EXPECT_EQ(fs::path(platform::WorkingFolder()), fs::current_path());
    EXPECT_TRUE(platform::IsAbsolutePath("\\x"));
    EXPECT_FALSE(platform::IsAbsolutePath("x/y"));
}

TEST(Clock, VirtualTimeMovesOnlyWhenAdvanced) {
    platform::SetVirtualTime(0);
    platform::SetVirtualStep(0.01);
    ASSERT_TRUE(platform::IsVirtualClock());
    EXPECT_EQ(platform::TickCount(), 0u);
    platform::SleepMs(5); // does not move virtual time
    EXPECT_EQ(platform::PerformanceCounter(), 0u);
    for (int i = 0; i < 100; ++i)
        platform::AdvanceVirtual();
    // 100 steps of 0.01 s are exactly one second: no drift from adding floats.
    EXPECT_EQ(platform::TickCount(), 1000u);
    EXPECT_EQ(platform::PerformanceCounter(), platform::PerformanceFrequency());
    platform::SetVirtualStep(0); // ignored
    EXPECT_DOUBLE_EQ(platform::VirtualStep(), 0.01);
    platform::UseRealClock();
    EXPECT_FALSE(platform::IsVirtualClock());
}

TEST(Clock, RealClockAdvancesAndPinningWorks) {
    platform::UseRealClock();
    uint64_t a = platform::PerformanceCounter();
    platform::SleepMs(2);
    uint64_t b = platform::PerformanceCounter();
    EXPECT_GT(b, a);
    EXPECT_TRUE(platform::HasPerformanceCounter());
    EXPECT_TRUE(platform::PinThreadToLowestCpu());
    cpu_set_t set;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(set), &set), 0);
    EXPECT_EQ(CPU_COUNT(&set), 1);
}

TEST(Module, LoadFindUnload) {
    std::string error;
    platform::ModuleHandle m = platform::LoadModule(TEST_MODULE_PATH, &error);
    ASSERT_NE(m, nullptr) << error;
    auto fn = reinterpret_cast<int (*)()>(platform::FindSymbol(m, "TestModuleAnswer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_EQ(platform::FindSymbol(m, "NoSuchSymbol"), nullptr);
    platform::UnloadModule(m);

    EXPECT_EQ(platform::LoadModule("no_such_module.so", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // A bare name is a file in the working folder, never a system library.
    EXPECT_EQ(platform::LoadModule("libc.so.6"), nullptr);
}

// A module file cut short (a broken copy or download) is refused with a reason; loading it must
// not fault when the loader maps pages that the file no longer has.
TEST(Module, TruncatedModuleIsRefused) {
    std::ifstream in(TEST_MODULE_PATH, std::ios::binary);
    std::vector<char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 4096u);
    const auto dir = std::filesystem::temp_directory_path() / ("vantor-module-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (size_t keep : {size_t{0}, size_t{40}, size_t{100}, whole.size() / 8, whole.size() / 4,
                        whole.size() / 2, whole.size() * 3 / 4, whole.size() - 1}) {
        const auto cut = dir / ("cut" + std::to_string(keep) + ".so");
        std::ofstream(cut, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(keep));
        std::string error;
        platform::ModuleHandle m = platform::LoadModule(cut.string(), &error);
        EXPECT_EQ(m, nullptr) << keep;
        EXPECT_FALSE(error.empty()) << keep;
        platform::UnloadModule(m);
    }
    std::filesystem::remove_all(dir);
}

namespace {
// A private runtime folder for one test, as XDG_RUNTIME_DIR, and a viewer listening in it.
class ViewerFolder {
  public:
    ViewerFolder() {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old != nullptr) saved = old;
        hadOld = old != nullptr;
        fs::permissions(dir.path, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    }
    ~ViewerFolder() {
        if (hadOld)
            ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Listens as the viewer of this title; returns the socket.
    int Listen(const std::string& title) {
        const std::string path = platform::LogViewerAddress(title);
        EXPECT_EQ(path.rfind(dir.path + "/vantor/", 0), 0u) << path;
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.data(), path.size());
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        return fd;
    }
    TempDir dir;
    std::string saved;
    bool hadOld = false;
};
} // namespace

TEST(Notify, LogViewerReceivesOnlyWhenListening) {
    ViewerFolder folder;
    const std::string title = "Vantor Test Viewer";
    const char line[] = "hello\n";
    EXPECT_FALSE(platform::SendToLogViewer(title, line, sizeof(line)));
    EXPECT_FALSE(platform::LogViewerListening(title));

    int fd = folder.Listen(title);
    EXPECT_EQ(fs::status(folder.dir / "vantor").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(platform::LogViewerListening(title));
    EXPECT_TRUE(platform::SendToLogViewer(title, line, sizeof(line)));
    int client = ::accept(fd, nullptr, nullptr);
    ASSERT_GE(client, 0);
    char buf[64];
    ssize_t n = ::recv(client, buf, sizeof(buf), 0);
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof(line)));
    EXPECT_EQ(std::memcmp(buf, line, sizeof(line)), 0);
    ::close(client);
    ::close(fd);
    ::unlink(platform::LogViewerAddress(title).c_str());
    EXPECT_FALSE(platform::SendToLogViewer(title, line, sizeof(line)));
    EXPECT_FALSE(platform::LogViewerListening(title));
}

TEST(Notify, AViewerThatNeverReadsNeverHoldsTheProgramUp) {
    ViewerFolder folder;
    const std::string title = "Vantor Stuck Viewer";
    int fd = folder.Listen(title);
    const std::string line(2000, 'x');
    int sent = 0, dropped = 0;
    for (int i = 0; i < 2000; ++i)
        (platform::SendToLogViewer(title, line.data(), line.size()) ? sent : dropped) += 1;
    EXPECT_GT(sent, 0);
    EXPECT_GT(dropped, 0); // once its queue is full, lines are dropped at once
    ::close(fd);
}

TEST(Notify, NoViewerChannelInAFolderOthersMayUse) {
    ViewerFolder folder;
    const std::string title = "Vantor Open Folder";
    fs::create_directory(folder.dir / "vantor");
    fs::permissions(folder.dir / "vantor", fs::perms::all); // 0777: anyone could plant a socket
    EXPECT_EQ(platform::LogViewerAddress(title), "");
    EXPECT_FALSE(platform::SendToLogViewer(title, "x", 1));

    // A runtime folder that is not private itself: the folder under /tmp of this user is used.
    fs::permissions(folder.dir.path, fs::perms::all);
    EXPECT_EQ(platform::LogViewerAddress(title).rfind("/tmp/vantor-" + std::to_string(::getuid()) + "/", 0),
              0u);
}

TEST(Notify, ASocketOfAnotherUserGetsNothing) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to make a socket owned by another user";
    ViewerFolder folder;
    const std::string title = "Vantor Squatter";
    int fd = folder.Listen(title);
    ASSERT_EQ(::chown(platform::LogViewerAddress(title).c_str(), 65534, 65534), 0);
    EXPECT_FALSE(platform::SendToLogViewer(title, "secret", 6));
    EXPECT_FALSE(platform::LogViewerListening(title));
    ::close(fd);
}

TEST(Notify, MessageBoxAnswersOk) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowMessageBox("Text", "Caption", platform::MB_ICONERROR), platform::IDOK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Caption"), std::string::npos);
    EXPECT_NE(err.find("Text"), std::string::npos);
}

// A press latched when it happens is reported by every poll until the end of a pass after a poll
// has seen it; a press no poll has seen yet outlives any number of passes; while presses keep
// coming, the earlier ones stay with them (a chord split over two passes).
TEST(KeyLatch, PressesLastFromTheirFirstPollToTheEndOfAQuietPass) {
    platform::ForgetPolledKeyPresses();
    platform::ForgetPolledKeyPresses();
    EXPECT_FALSE(platform::PollKeyState(0x19, false));
    platform::LatchKeyPress(0x19);
    platform::ForgetPolledKeyPresses(); // a pass without a poll: kept
    platform::ForgetPolledKeyPresses();
    EXPECT_TRUE(platform::PollKeyState(0x19, false));
    EXPECT_TRUE(platform::PollKeyState(0x19, false)); // every poll of the same pass
    EXPECT_FALSE(platform::PollKeyState(0x1A, false));
    platform::ForgetPolledKeyPresses();
    EXPECT_FALSE(platform::PollKeyState(0x19, false));

    platform::LatchKeyPress(0x38); // Alt in one pass ...
    EXPECT_TRUE(platform::PollKeyState(0x38, false));
    platform::ForgetPolledKeyPresses();
    platform::LatchKeyPress(0x1C); // ... Enter in the next: both seen together
    EXPECT_TRUE(platform::PollKeyState(0x38, false));
    EXPECT_TRUE(platform::PollKeyState(0x1C, false));
    platform::ForgetPolledKeyPresses();
    platform::ForgetPolledKeyPresses();
    EXPECT_FALSE(platform::PollKeyState(0x38, false));
    EXPECT_FALSE(platform::PollKeyState(0x1C, false));

    platform::LatchKeyPress(300); // no such key: ignored
    EXPECT_FALSE(platform::PollKeyState(300, false));
}

// A keyboard reuses its last read while the latch revision stands still, so a poll that did not
// move it must answer the same when repeated, and whatever changes a later answer moves it.
TEST(KeyLatch, TheRevisionMovesWheneverAPollCouldAnswerDifferently) {
    const uint32_t keys[] = {0x1C, 0x38, 0xD0};
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 5000; ++step) {
        const uint32_t key = keys[next(3)];
        const uint64_t before = platform::KeyLatchRevision();
        switch (next(5)) {
        case 0:
            platform::LatchKeyPress(key);
            EXPECT_NE(platform::KeyLatchRevision(), before);
            break;
        case 1:
            platform::LatchKeyHeld(key);
            break;
        case 2:
            platform::ForgetPolledKeyPresses();
            break;
        default: {
            const bool downNow = next(2) != 0;
            const bool answer = platform::PollKeyState(key, downNow);
            if (platform::KeyLatchRevision() == before) {
                EXPECT_EQ(platform::PollKeyState(key, downNow), answer) << "step " << step;
                EXPECT_EQ(platform::KeyLatchRevision(), before) << "step " << step;
            }
            break;
        }
        }
    }
    // Leave every key unlatched and up for the tests after this one.
    for (int pass = 0; pass < 3; ++pass) {
        platform::ForgetPolledKeyPresses();
        platform::ForgetPolledKeyPresses();
        for (uint32_t key : keys)
            platform::PollKeyState(key, false);
    }
}

// Two taps of one key, a pass apart, are two presses: the poll before the second press reports
// the key up, whether or not the first latch was dropped in between. A key held on is never
// reported up.
TEST(KeyLatch, ASecondTapIsSeenAsASecondPress) {
    platform::ForgetPolledKeyPresses();
    platform::ForgetPolledKeyPresses();
    platform::LatchKeyPress(0xD0); // Down: tapped in one pass ...
    EXPECT_TRUE(platform::PollKeyState(0xD0, true));
    platform::ForgetPolledKeyPresses();
    EXPECT_TRUE(platform::PollKeyState(0xD0, false)); // ... released in the next, still latched
    platform::ForgetPolledKeyPresses();
    platform::LatchKeyPress(0xD0); // ... and tapped again
    EXPECT_FALSE(platform::PollKeyState(0xD0, true));
    EXPECT_TRUE(platform::PollKeyState(0xD0, true));

    platform::ForgetPolledKeyPresses();
    platform::LatchKeyPress(0xD0); // pressed again while its seen latch still stands
    EXPECT_FALSE(platform::PollKeyState(0xD0, true));
    EXPECT_TRUE(platform::PollKeyState(0xD0, true));
    platform::ForgetPolledKeyPresses();
    platform::ForgetPolledKeyPresses();
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_TRUE(platform::PollKeyState(0xD0, true)); // held on
    EXPECT_FALSE(platform::PollKeyState(0xD0, false));
    // Alt held for Enter, let go before the poll: both are seen together, and Alt held on through
    // further chords is never reported up.
    platform::ForgetPolledKeyPresses();
    platform::LatchKeyPress(0x1C);
    platform::LatchKeyHeld(0x38);
    EXPECT_TRUE(platform::PollKeyState(0x38, false));
    EXPECT_TRUE(platform::PollKeyState(0x1C, false));
    platform::ForgetPolledKeyPresses();
    platform::ForgetPolledKeyPresses();
    platform::LatchKeyHeld(0x38);
    EXPECT_TRUE(platform::PollKeyState(0x38, true));
    platform::ForgetPolledKeyPresses();
    platform::ForgetPolledKeyPresses();
    EXPECT_FALSE(platform::PollKeyState(0x38, false));

    platform::LatchKeyPress(0xD0); // up was seen: a new press is down at once
    EXPECT_TRUE(platform::PollKeyState(0xD0, true));
    platform::ForgetPolledKeyPresses();
    platform::ForgetPolledKeyPresses();
}
