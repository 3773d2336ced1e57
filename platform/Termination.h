#pragma once
// Requests from outside to end the program: a closed terminal (SIGHUP), kill (SIGTERM), Ctrl+C
// (SIGINT), or the console's close and log-off events on Windows. They are only noted where they
// arrive; the window's pump turns one into a close of every window, so the normal shutdown runs
// and the settings are saved, in a window and headless alike.

namespace platform {

// Installs the handlers (once, at the start of the program).
void CatchTerminationRequests();
// True once for each request that came in since the last call.
bool TakeTerminationRequest();
// True while a request waits to be taken (a waiting pump stops waiting for it).
bool TerminationRequestPending();

} // namespace platform
