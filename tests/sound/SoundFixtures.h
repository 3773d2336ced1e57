#pragma once
// Small helpers shared by the sound tests: WAV bytes built in memory, temporary folders, and
// reading back the 16-bit WAV files the headless capture writes.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace soundtest {

struct WavLayout {
    uint32_t fmtLength = 16; // 18 adds the extra-size field
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    bool listBeforeData = false;
    int64_t claimedDataLength = -1; // -1: the real length
};

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(tag[i]));
}

inline std::vector<uint8_t> MakeWav(const WavLayout& l, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0); // patched below
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, l.fmtLength);
    Put16(b, l.formatTag);
    Put16(b, l.channels);
    Put32(b, l.sampleRate);
    Put32(b, l.sampleRate * l.blockAlign);
    Put16(b, l.blockAlign);
    Put16(b, l.bitsPerSample);
    for (uint32_t i = 16; i < l.fmtLength; ++i)
        b.push_back(0);
    if (l.listBeforeData) {
        PutTag(b, "LIST");
        Put32(b, 4);
        PutTag(b, "INFO");
    }
    PutTag(b, "data");
    Put32(b, l.claimedDataLength >= 0 ? static_cast<uint32_t>(l.claimedDataLength)
                                      : static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

// 16-bit samples as little-endian bytes.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    for (int16_t s : samples)
        Put16(b, static_cast<uint16_t>(s));
    return b;
}

// A mono 16-bit WAV holding `frames` frames of the constant `value` (a level that is easy to
// measure after volume and pan).
inline std::vector<uint8_t> ConstantWav(uint32_t frames, int16_t value, uint32_t rate = 44100) {
    WavLayout l;
    l.sampleRate = rate;
    return MakeWav(l, Pcm16(std::vector<int16_t>(frames, value)));
}

// A fresh, empty folder under the system's temporary folder.
inline std::filesystem::path TempFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("vantor-sound-" + name + "-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The samples of a 16-bit WAV written by the headless capture (44-byte header).
inline std::vector<int16_t> ReadCapture(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    std::vector<int16_t> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return samples;
}

} // namespace soundtest
