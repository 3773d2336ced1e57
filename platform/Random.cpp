#include "platform/Random.h"

#include <cstdint>

namespace platform {

namespace {

// glibc's default generator: additive feedback r[i] = r[i-3] + r[i-31] (a table of 31 words),
// seeded through the minimal standard generator, the first 310 outputs skipped.
struct Generator {
    int32_t table[31];
    int front = 3; // r[i-3]
    int rear = 0;  // r[i-31]

    explicit Generator(unsigned seed) { Seed(seed); }

    void Seed(unsigned seed) {
        if (seed == 0) seed = 1;
        int32_t word = static_cast<int32_t>(seed);
        table[0] = word;
        for (int i = 1; i < 31; ++i) {
            // 16807 * word mod (2^31 - 1) without overflow (Schrage), as glibc computes it.
            const int32_t hi = word / 127773;
            const int32_t lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0) word += 2147483647;
            table[i] = word;
        }
        front = 3;
        rear = 0;
        for (int i = 0; i < 310; ++i)
            Next();
    }

    int Next() {
        const uint32_t sum = static_cast<uint32_t>(table[front]) + static_cast<uint32_t>(table[rear]);
        table[front] = static_cast<int32_t>(sum);
        const int result = static_cast<int>(sum >> 1);
        front = front + 1 == 31 ? 0 : front + 1;
        rear = rear + 1 == 31 ? 0 : rear + 1;
        return result;
    }
};

Generator& State() {
    static Generator generator(1); // as if srand(1), like the C library
    return generator;
}

} // namespace

void SeedRandom(unsigned seed) {
    State().Seed(seed);
}

int Random() {
    return State().Next();
}

} // namespace platform
