/*
 * Turns console control events into one flag that the program polls. Windows calls the handler on
 * a thread of its own, so the flag is atomic.
 */
#include "platform/Termination.h"

#include "platform/win32/Win32Api.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> requested{false};

BOOL WINAPI NoteRequest(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
        event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        requested = true;
        return TRUE;
    }
    return FALSE;
}

} // namespace

void CatchTerminationRequests() {
    SetConsoleCtrlHandler(NoteRequest, TRUE);
}

bool TakeTerminationRequest() {
    // Reading and clearing are one step, so a request arriving meanwhile is kept.
    return requested.exchange(false);
}

bool TerminationRequestPending() {
    return requested.load();
}

} // namespace platform
