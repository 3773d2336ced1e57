#pragma once
// Running the real program from a test: a program folder of the test's own (a copy of the built
// binary in "Release/" beside links to the generated images, sounds, data and music module), a
// headless script run with its exit status, and reading back what it wrote (files, the trace,
// settings, screenshots). The including target defines VANTOR_BINARY (the built program) and
// VANTOR_PROGRAM_DIR (the repository's program folder).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ProgramRun {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The text as one word for the shell, in single quotes.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command; its exit status, -1 when it did not exit normally.
inline int ExitStatus(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "key=value" lines of a settings file.
inline std::map<std::string, std::string> ReadSettings(const fs::path& p) {
    std::map<std::string, std::string> values;
    std::istringstream in(ReadFile(p));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Width and height of a PNG file, 0 x 0 when it is none.
inline std::pair<int, int> PngSize(const fs::path& p) {
    const std::string b = ReadFile(p);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&](size_t o) {
        return (static_cast<uint8_t>(b[o]) << 24) | (static_cast<uint8_t>(b[o + 1]) << 16) |
               (static_cast<uint8_t>(b[o + 2]) << 8) | static_cast<uint8_t>(b[o + 3]);
    };
    return {be32(16), be32(20)};
}

// One line of a trace file: "frame=N what".
struct TraceLine {
    long frame = -1;
    std::string what; // the text after "frame=N "
};

inline std::vector<TraceLine> ReadTrace(const fs::path& p) {
    std::vector<TraceLine> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) {
        TraceLine t;
        const size_t space = line.find(' ');
        if (line.rfind("frame=", 0) == 0 && space != std::string::npos) {
            t.frame = std::stol(line.substr(6, space - 6));
            t.what = line.substr(space + 1);
        } else {
            t.what = line;
        }
        lines.push_back(t);
    }
    return lines;
}

// The state names a trace file records, in order.
inline std::vector<std::string> TraceStates(const fs::path& p) {
    std::vector<std::string> states;
    std::istringstream in(ReadFile(p));
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(" state=");
        if (at != std::string::npos) states.push_back(line.substr(at + 7));
    }
    return states;
}

// A fresh, empty folder for the running test below the temporary folder: the prefix, the process
// id and the test's name.
inline fs::path TestFolder(const std::string& prefix) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A test that runs the program: SetUp of the suite makes `root` and calls BuildProgram. The
// program runs in `work` with its output in out.txt and err.txt there; a headless script is s.txt
// and its trace t.txt. `root` is removed after the test, or kept to look into when it failed.
class ProgramFixture : public ::testing::Test {
  protected:
    void TearDown() override {
        if (!root.empty() && !HasFailure()) fs::remove_all(root);
    }

    // The program folder `programDir` with a copy of the binary and links to those of `links`
    // (names in the repository's program folder) that exist; `workDir` is where it runs (may be
    // the program folder itself).
    void BuildProgram(const fs::path& programDir, const fs::path& workDir,
                      std::initializer_list<const char*> links) {
        program = programDir;
        work = workDir;
        fs::create_directories(program / "Release");
        fs::create_directories(work);
        fs::copy_file(VANTOR_BINARY, Binary());
        fs::permissions(Binary(), fs::perms::owner_all, fs::perm_options::add);
        for (const char* name : links) {
            const fs::path source = fs::path(VANTOR_PROGRAM_DIR) / name;
            if (fs::exists(source)) fs::create_symlink(source, program / name);
        }
    }

    fs::path Binary() const { return program / "Release" / "vantor"; }

    // Runs the program with `arguments` in the working folder; the exit status.
    int Run(const std::string& arguments) const {
        return ExitStatus("cd " + Quote(work.string()) + " && " + Quote(Binary().string()) + " " + arguments +
                          " > out.txt 2> err.txt");
    }
    // Runs a headless script with a trace.
    int RunScript(const std::string& script) const {
        WriteFile(work / "s.txt", script);
        return Run("--headless --script s.txt --trace t.txt");
    }
    std::vector<TraceLine> Trace() const { return ReadTrace(work / "t.txt"); }
    std::vector<std::string> TraceStates() const { return ProgramRun::TraceStates(work / "t.txt"); }
    std::string Errors() const { return ReadFile(work / "err.txt"); }

    fs::path root, program, work;
};

} // namespace ProgramRun
