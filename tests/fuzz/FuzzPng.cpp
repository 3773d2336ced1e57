// A PNG picture as igfconv from-png reads it.
#include "FuzzFile.h"
#include "tools/igfconv/PngRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput(data, size, ".png");
    igfconv::Rgba picture;
    std::string error;
    igfconv::ReadPng(path, picture, error);
    return 0;
}
