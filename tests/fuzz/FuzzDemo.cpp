// A demo file: decode it; one that decodes must take no more than a small multiple of its bytes in
// memory, and encode and decode again to the same bytes.
#include "game/DemoFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Vantor::Demo demo;
    std::string error;
    if (!Vantor::DecodeDemo(data, size, demo, error)) return 0;
    if (Vantor::MemoryOf(demo) > 64 * size + 4096) std::abort(); // a memory bomb
    const std::vector<uint8_t> again = Vantor::EncodeDemo(demo);
    Vantor::Demo second;
    if (!Vantor::DecodeDemo(again.data(), again.size(), second, error)) std::abort();
    if (Vantor::EncodeDemo(second) != again) std::abort();
    return 0;
}
