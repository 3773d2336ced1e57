/*
 * Turns SIGHUP, SIGTERM and SIGINT into a flag that ordinary code polls. CatchTerminationRequests
 * installs the handler, which does nothing but set the flag. TerminationRequestPending leaves the
 * flag as it is, while TakeTerminationRequest clears it.
 */
#include "platform/Termination.h"

#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void NoteRequest(int) {
    requested = 1;
}

} // namespace

void CatchTerminationRequests() {
    struct sigaction action = {};
    action.sa_handler = NoteRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        // A signal the starter chose to ignore (nohup, a background job) stays ignored.
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// Signals that arrive before a take merge into one request.
bool TakeTerminationRequest() {
    if (requested == 0) return false;
    requested = 0;
    return true;
}

bool TerminationRequestPending() {
    return requested != 0;
}

} // namespace platform
