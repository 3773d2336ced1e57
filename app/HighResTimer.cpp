/*
 * Turns the performance counter, or the millisecond clock where there is none, into seconds; one
 * timer is built on first use, and its callers share the reference that each ElapsedTime call
 * moves on.
 */
#include "app/HighResTimer.h"

#include "platform/Clock.h"

namespace Nuvo::Gamebase {

HighResTimer& HighResTimer::Instance() {
    static HighResTimer timer;
    return timer;
}

HighResTimer::HighResTimer() {
    platform::PinThreadToLowestCpu();
    platform::SleepMs(1);
    hasCounter = platform::HasPerformanceCounter();
    frequency = hasCounter ? static_cast<double>(platform::PerformanceFrequency()) : 0.0;
    // A frequency of zero would make Now divide by zero, so it selects the millisecond clock.
    if (frequency <= 0.0) hasCounter = false;
}

double HighResTimer::Now() const {
    if (hasCounter) return static_cast<double>(platform::PerformanceCounter()) / frequency;
    // Without a counter: the millisecond clock.
    return platform::TickCount() * 0.001;
}

double HighResTimer::AbsoluteTime() {
    return Now();
}

double HighResTimer::ElapsedTime() {
    double now = Now();
    double elapsed = last < 0.0 ? 0.0 : now - last;
    last = now;
    return elapsed < 0.0 ? 0.0 : elapsed;
}

} // namespace Nuvo::Gamebase
