#pragma once
// Loaders that take a file name get the fuzzer's bytes through one temporary file per process.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace fuzz {

inline std::string WriteInput(const uint8_t* data, size_t size, const char* suffix) {
    static const std::string path =
        "/tmp/vantor-fuzz-" + std::to_string(::getpid()) + std::string(suffix);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

} // namespace fuzz
