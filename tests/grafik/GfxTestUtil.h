/*
 * Writes and reads test files as raw bytes below a folder that lives as long as its object, and
 * builds their contents with chained little-endian calls. The log checks search a capture that the
 * caller must have created before the code under test runs.
 */
#pragma once
// Small helpers of the graphics tests: a temporary folder, whole-file reads and writes, and a
// capture of the diagnostic lines.

#include "framework/Debug.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace gfxtest {

// Owns the folder: it exists from construction until the object goes out of scope, and its
// contents go with it.
class TempDir {
  public:
    TempDir() {
        static int counter = 0;
        // The counter separates objects that reuse the same stack address within one run.
        path = std::filesystem::temp_directory_path() /
               ("vantor-gfx-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

inline void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Little-endian byte builder.
struct Bytes {
    std::vector<uint8_t> v;
    // Keeps the low 8 bits, so the wider writers can pass shifted values unmasked: u16(0x1234)
    // appends 34 12.
    Bytes& u8(uint32_t x) {
        v.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    Bytes& u16(uint32_t x) { return u8(x).u8(x >> 8); }
    Bytes& u32(uint32_t x) { return u16(x).u16(x >> 16); }
    Bytes& raw(std::initializer_list<uint8_t> b) {
        v.insert(v.end(), b);
        return *this;
    }
    Bytes& fill(size_t n, uint8_t b = 0) {
        v.insert(v.end(), n, b);
        return *this;
    }
};

// True when exactly this line (message plus the final line feed) was logged.
inline bool Logged(const Nuvo::DebugCapture& capture, const std::string& message) {
    // A message that itself ends in a line feed must be passed with it, since one more is added
    // here.
    for (const std::string& line : capture.Lines())
        if (line == message + "\n") return true;
    return false;
}

inline int CountLogged(const Nuvo::DebugCapture& capture, const std::string& message) {
    int n = 0;
    for (const std::string& line : capture.Lines())
        if (line == message + "\n") ++n;
    return n;
}

} // namespace gfxtest
