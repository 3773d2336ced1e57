#pragma once
// The process-wide high-resolution clock of the main loop. On first use it pins the calling thread
// to the lowest processor it may run on (so the counter is always read on the same processor),
// waits a millisecond and reads the counter frequency.

namespace Nuvo::Gamebase {

class HighResTimer {
  public:
    static HighResTimer& Instance();

    // Seconds on the counter.
    double AbsoluteTime();
    // Seconds since the previous call (about 0 for the first).
    double ElapsedTime();
    // The next ElapsedTime is about 0 again, as the first one.
    void Restart() { last = -1.0; }

  private:
    HighResTimer();
    double Now() const;

    bool hasCounter = false;
    double frequency = 0.0;
    double last = -1.0;
};

} // namespace Nuvo::Gamebase
