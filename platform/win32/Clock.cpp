// Time on Windows: the performance counter and the system tick count; the virtual clock as on
// every platform.
#include "platform/Clock.h"
#include "platform/VirtualClock.h"

#include "platform/win32/Win32Api.h"

namespace platform {

namespace {
uint64_t CounterFrequency() {
    static const uint64_t frequency = [] {
        LARGE_INTEGER f;
        return ::QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : 0;
    }();
    return frequency;
}
} // namespace

uint32_t TickCount() {
    if (virtualclock::On()) return static_cast<uint32_t>(virtualclock::Nanoseconds() / 1000000ull);
    return static_cast<uint32_t>(::GetTickCount64());
}

uint64_t PerformanceCounter() {
    if (virtualclock::On()) return virtualclock::Nanoseconds();
    LARGE_INTEGER c;
    if (CounterFrequency() == 0 || !::QueryPerformanceCounter(&c)) return ::GetTickCount64() * 1000000ull;
    return static_cast<uint64_t>(c.QuadPart);
}

uint64_t PerformanceFrequency() {
    if (virtualclock::On() || CounterFrequency() == 0) return 1000000000ull;
    return CounterFrequency();
}

bool HasPerformanceCounter() {
    return virtualclock::On() || CounterFrequency() != 0;
}

bool PinThreadToLowestCpu() {
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return false;
    const DWORD_PTR lowest = process & (~process + 1);
    return ::SetThreadAffinityMask(::GetCurrentThread(), lowest) != 0;
}

void SleepMs(uint32_t milliseconds) {
    // A virtual clock does not move while sleeping, so waiting on the wall clock would gain nothing.
    if (virtualclock::On()) return;
    ::Sleep(milliseconds);
}

} // namespace platform
