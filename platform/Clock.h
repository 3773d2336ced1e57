#pragma once
// Time sources: the millisecond tick count, the high-resolution performance counter, thread pinning
// and sleeping. A virtual mode makes runs deterministic: time then stands still until
// AdvanceVirtual() moves it by the configured step, and both the tick count and the performance
// counter read the virtual time.

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start (wraps after ~49 days like the system tick count).
uint32_t TickCount();
// High-resolution counter and its ticks per second. Always available on this platform.
uint64_t PerformanceCounter();
uint64_t PerformanceFrequency();
bool HasPerformanceCounter();

// Pins the calling thread to the lowest-numbered processor it may run on. False when refused.
bool PinThreadToLowestCpu();
void SleepMs(uint32_t milliseconds);

// Virtual clock. SetVirtualStep switches to virtual mode (time keeps its current virtual value,
// 0 at first); a step of 0 or less is ignored. UseRealClock switches back.
void SetVirtualStep(double seconds);
double VirtualStep();
void AdvanceVirtual();
void SetVirtualTime(double seconds);
double VirtualTime();
bool IsVirtualClock();
void UseRealClock();

} // namespace platform
