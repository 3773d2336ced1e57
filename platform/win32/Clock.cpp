// Time on Windows: the performance counter and the system tick count; the virtual clock as on
// every platform.
#include "platform/Clock.h"

#include "platform/win32/Win32Api.h"

#include <atomic>
#include <cmath>

namespace platform {

namespace {
// Virtual time in whole nanoseconds, so repeated steps never drift; atomic because the audio
// thread may read the clock while the main thread advances it.
std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualStepNs{10000000ull};
std::atomic<uint64_t> g_virtualNs{0};

uint64_t CounterFrequency() {
    static const uint64_t frequency = [] {
        LARGE_INTEGER f;
        return ::QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : 0;
    }();
    return frequency;
}
} // namespace

uint32_t TickCount() {
    if (g_virtual) return static_cast<uint32_t>(g_virtualNs / 1000000ull);
    return static_cast<uint32_t>(::GetTickCount64());
}

uint64_t PerformanceCounter() {
    if (g_virtual) return g_virtualNs;
    LARGE_INTEGER c;
    if (CounterFrequency() == 0 || !::QueryPerformanceCounter(&c)) return ::GetTickCount64() * 1000000ull;
    return static_cast<uint64_t>(c.QuadPart);
}

uint64_t PerformanceFrequency() {
    if (g_virtual || CounterFrequency() == 0) return 1000000000ull;
    return CounterFrequency();
}

bool HasPerformanceCounter() {
    return g_virtual || CounterFrequency() != 0;
}

bool PinThreadToLowestCpu() {
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return false;
    const DWORD_PTR lowest = process & (~process + 1);
    return ::SetThreadAffinityMask(::GetCurrentThread(), lowest) != 0;
}

void SleepMs(uint32_t milliseconds) {
    // A virtual clock does not move while sleeping, so waiting on the wall clock would gain nothing.
    if (g_virtual) return;
    ::Sleep(milliseconds);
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
