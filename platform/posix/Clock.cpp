#include "platform/Clock.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cmath>

namespace platform {

namespace {
// Virtual time is kept in whole nanoseconds so that repeated steps never drift. Atomic because the
// audio thread may read the clock while the main thread advances it.
std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualStepNs{10000000ull};
std::atomic<uint64_t> g_virtualNs{0};

uint64_t MonotonicNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}
} // namespace

uint32_t TickCount() {
    if (g_virtual) return static_cast<uint32_t>(g_virtualNs / 1000000ull);
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000ull);
}

uint64_t PerformanceCounter() {
    if (g_virtual) return g_virtualNs;
    return MonotonicNanoseconds();
}

uint64_t PerformanceFrequency() {
    return 1000000000ull;
}

bool HasPerformanceCounter() {
    return true;
}

bool PinThreadToLowestCpu() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (pthread_getaffinity_np(pthread_self(), sizeof(allowed), &allowed) != 0) return false;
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
    if (g_virtual) return;
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void SetVirtualStep(double seconds) {
    if (!(seconds > 0.0) || seconds > 3600.0) return;
    g_virtualStepNs = static_cast<uint64_t>(std::llround(seconds * 1e9));
    if (g_virtualStepNs == 0) g_virtualStepNs = 1;
    g_virtual = true;
}

double VirtualStep() {
    return static_cast<double>(g_virtualStepNs) / 1e9;
}

void AdvanceVirtual() {
    g_virtualNs += g_virtualStepNs;
}

void SetVirtualTime(double seconds) {
    if (seconds >= 0.0 && seconds < 1e9) g_virtualNs = static_cast<uint64_t>(std::llround(seconds * 1e9));
}

double VirtualTime() {
    return static_cast<double>(g_virtualNs) / 1e9;
}

bool IsVirtualClock() {
    return g_virtual;
}

void UseRealClock() {
    g_virtual = false;
}

} // namespace platform
