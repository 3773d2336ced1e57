// rand_s draws from the system's random source (RtlGenRandom), unlike rand.
#define _CRT_RAND_S
#include <stdlib.h>

#include "platform/win32/RandomName.h"

#include "platform/win32/Win32Api.h"

#include <cstdint>

namespace platform::win32 {

std::string RandomNamePart() {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Without the random source, the clock and the process still vary.
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    uint64_t fallback =
        static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(::GetCurrentProcessId()) << 40);
    std::string out;
    for (int i = 0; i < 12; ++i) {
        unsigned int value = 0;
        if (rand_s(&value) != 0) {
            fallback = fallback * 6364136223846793005ull + 1442695040888963407ull;
            value = static_cast<unsigned int>(fallback >> 33);
        }
        out += kAlphabet[value % (sizeof(kAlphabet) - 1)];
    }
    return out;
}

} // namespace platform::win32
