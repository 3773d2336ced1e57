#pragma once
// Running work that may fault (a system library fed a damaged file) where the fault cannot take
// the program down: in a child process that does nothing else.

namespace platform {

// Runs `work(context)` in a child process and waits at most `seconds` for it. True only when the
// work returned normally; false when it faulted, ran out of time (the child is then ended) or the
// child could not be started.
bool RunIsolated(void (*work)(void* context), void* context, int seconds);

} // namespace platform
