#pragma once
// The virtual clock's state, shared by every backend's Clock.cpp: while it is on, the tick count
// and the performance counter read VirtualNanoseconds() instead of the system's time.

#include <cstdint>

namespace platform::virtualclock {

bool On();
uint64_t Nanoseconds();

} // namespace platform::virtualclock
