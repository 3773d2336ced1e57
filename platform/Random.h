#pragma once
// The C library's rand() as glibc computes it, on every platform. A seeded run then draws the same
// numbers on Linux and on Windows (whose C library has another generator), so scripted runs give
// the same traces on both. On Linux it returns exactly what std::rand() would.

namespace platform {

constexpr int kRandomMax = 2147483647;

// srand(seed).
void SeedRandom(unsigned seed);
// rand(): 0 to kRandomMax.
int Random();

} // namespace platform
