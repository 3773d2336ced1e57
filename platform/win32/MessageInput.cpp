#include "platform/win32/MessageInput.h"

#include "platform/KeyLatch.h"

namespace platform::win32 {

namespace {
std::array<bool, 256> g_down{};
int32_t g_wheel = 0;
bool g_rawSeen = false;
int32_t g_rawX = 0, g_rawY = 0;
} // namespace

void NoteKeyMessage(uint32_t lParam, bool down) {
    uint32_t code = (lParam >> 16) & 0xFF;
    const bool extended = (lParam & (1u << 24)) != 0;
    if (code == 0x45)
        code = extended ? 0x45 : 0xC5; // key messages give Num Lock the extended bit, Pause not
    else if (extended)
        code |= 0x80; // extended keys count from 128, as DirectInput numbers them
    if (code == 0) return;
    const bool wasDown = g_down[code];
    g_down[code] = down;
    // A key pressed and released within one message pump is up again when the keyboard is polled:
    // the latch keeps the press for the polls of a whole loop pass (auto-repeat is no new press).
    if (down && !wasDown) {
        LatchKeyPress(code);
        // Modifiers held with it belong to the same chord, even if let go before the next poll.
        for (uint32_t modifier : {0x38u, 0xB8u, 0x1Du, 0x9Du, 0x2Au, 0x36u})
            if (g_down[modifier]) LatchKeyHeld(modifier);
    }
}

void ReleaseAllKeys() {
    g_down.fill(false);
}

bool MessageKeyDown(uint32_t scanCode) {
    return scanCode < g_down.size() && g_down[scanCode];
}

void NoteWheel(int delta) {
    g_wheel += delta;
}

int32_t WheelTotal() {
    return g_wheel;
}

void NoteRawMotion(int32_t dx, int32_t dy) {
    g_rawSeen = true;
    g_rawX += dx;
    g_rawY += dy;
}

bool RawMotionSeen() {
    return g_rawSeen;
}

int32_t RawMotionX() {
    return g_rawX;
}

int32_t RawMotionY() {
    return g_rawY;
}

} // namespace platform::win32
