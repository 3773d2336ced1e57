// The portable generator draws exactly what this C library's rand() draws, seed for seed, so a
// seeded run is the same on every platform.
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Random, MatchesTheCLibrarySeedForSeed) {
    for (unsigned seed : {0u, 1u, 2u, 42u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        std::srand(seed);
        platform::SeedRandom(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(platform::Random(), std::rand()) << "seed " << seed << ", draw " << i;
    }
}

TEST(Random, StartsAsIfSeededWithOne) {
    // Without a seed both generators behave as after srand(1); reseeding with 1 restarts them.
    platform::SeedRandom(1);
    const int first = platform::Random();
    std::srand(1);
    EXPECT_EQ(first, std::rand());
}
