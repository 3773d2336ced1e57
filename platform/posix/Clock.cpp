/*
 * Supplies time, sleeping and thread pinning from the monotonic system clock, or from the virtual
 * clock while that is on. Both counters take the same source, so they advance together.
 */
#include "platform/Clock.h"
#include "platform/VirtualClock.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace platform {

namespace {
uint64_t MonotonicNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}
} // namespace

// Wraps to 0 after 2^32 ms, about 49.7 days, so intervals must be taken as unsigned 32-bit
// differences.
uint32_t TickCount() {
    if (virtualclock::On()) return static_cast<uint32_t>(virtualclock::Nanoseconds() / 1000000ull);
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000ull);
}

uint64_t PerformanceCounter() {
    if (virtualclock::On()) return virtualclock::Nanoseconds();
    return MonotonicNanoseconds();
}

uint64_t PerformanceFrequency() {
    // The counter is in nanoseconds: 16000000 counts are 16 ms.
    return 1000000000ull;
}

bool HasPerformanceCounter() {
    return true;
}

bool PinThreadToLowestCpu() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (pthread_getaffinity_np(pthread_self(), sizeof(allowed), &allowed) != 0) return false;
    // Starts from the CPUs the thread may use: with 2 and 3 allowed, it picks 2.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
        }
    }
    return false;
}

void SleepMs(uint32_t milliseconds) {
    // A virtual clock does not move while sleeping, so waiting on the wall clock would gain nothing.
    if (virtualclock::On()) return;
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps only
    // the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

} // namespace platform
