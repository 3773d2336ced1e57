/*
 * Tells presses from other messages and keeps a running total that nothing resets; compare two
 * readings to spot a new press.
 */
#include "platform/UserPresses.h"

#include "platform/WinDefs.h"

namespace platform {

namespace {
uint64_t g_presses = 0;
} // namespace

bool IsPressMessage(uint32_t message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_LBUTTONDOWN ||
           message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

void NoteUserPress() {
    ++g_presses;
}

uint64_t UserPressCount() {
    return g_presses;
}

} // namespace platform
