// The virtual clock, the same on every platform (declared in Clock.h).
#include "platform/VirtualClock.h"

#include "platform/Clock.h"

#include <atomic>
#include <cmath>

namespace platform {

namespace {
// Virtual time in whole nanoseconds, so repeated steps never drift; atomic because the audio
// thread may read the clock while the main thread advances it.
std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualStepNs{10000000ull};
std::atomic<uint64_t> g_virtualNs{0};
} // namespace

namespace virtualclock {

bool On() {
    return g_virtual;
}

uint64_t Nanoseconds() {
    return g_virtualNs;
}

} // namespace virtualclock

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
