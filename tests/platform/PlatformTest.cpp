#include "platform/Clock.h"
#include "platform/Files.h"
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

TEST(Files, RenameOverReplacesAndTemporaryNamesDiffer) {
    TempDir dir;
    std::ofstream(dir / "old") << "old";
    std::ofstream(dir / "new") << "new";
    EXPECT_TRUE(platform::RenameOver(dir / "new", dir / "old"));
    EXPECT_EQ(ReadAll(dir / "old"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));
    int error = 0;
    EXPECT_FALSE(platform::RenameOver(dir / "missing", dir / "old", &error));
    EXPECT_EQ(error, ENOENT);

    std::string t1 = platform::TemporaryNameBeside(dir / "old");
    std::string t2 = platform::TemporaryNameBeside(dir / "old");
    EXPECT_NE(t1, t2);
    EXPECT_EQ(fs::path(t1).parent_path(), fs::path(dir.path));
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
    for (size_t keep : {size_t{0}, size_t{40}, size_t{100}, whole.size() / 8, whole.size() / 4, whole.size() / 2,
                        whole.size() * 3 / 4, whole.size() - 1}) {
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

TEST(Notify, LogViewerReceivesOnlyWhenListening) {
    const std::string title = "Vantor Test Viewer " + std::to_string(::getpid());
    const char line[] = "hello\n";
    EXPECT_FALSE(platform::SendToLogViewer(title, line, sizeof(line)));
    EXPECT_FALSE(platform::LogViewerListening(title));

    int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    std::string name = platform::LogViewerAddress(title);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
              0);
    EXPECT_TRUE(platform::SendToLogViewer(title, line, sizeof(line)));
    char buf[64];
    ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof(line)));
    EXPECT_EQ(std::memcmp(buf, line, sizeof(line)), 0);
    ::close(fd);
    EXPECT_FALSE(platform::SendToLogViewer(title, line, sizeof(line)));
}

TEST(Notify, MessageBoxAnswersOk) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowMessageBox("Text", "Caption", platform::MB_ICONERROR), platform::IDOK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Caption"), std::string::npos);
    EXPECT_NE(err.find("Text"), std::string::npos);
}
