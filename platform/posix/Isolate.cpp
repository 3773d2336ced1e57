/*
 * Runs a function in a forked child and reports whether it exited with status 0 in time. Memory
 * changes made by the work stay in the child.
 */
#include "platform/Isolate.h"

#include <csignal>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace platform {

bool RunIsolated(void (*work)(void* context), void* context, int seconds) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        work(context);
        ::_exit(0); // no destructors or exit handlers of the parent's objects run here
    }
    const timespec pause{0, 5 * 1000 * 1000};
    for (long waited = 0;; waited += 5) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        // Counts pauses of 5 ms: a limit of 2 seconds is reached after 400.
        if (waited >= seconds * 1000L) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace platform
