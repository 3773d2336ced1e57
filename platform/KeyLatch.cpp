#include "platform/KeyLatch.h"

#include <array>
#include <cstddef>

namespace platform {

namespace {
struct Latch {
    std::array<bool, 256> pressed{};
    std::array<bool, 256> polled{};
    bool pressedThisPass = false;
};

Latch& TheLatch() {
    static Latch latch;
    return latch;
}
} // namespace

void LatchKeyPress(uint32_t scanCode) {
    if (scanCode == 0 || scanCode >= 256) return;
    Latch& l = TheLatch();
    l.pressed[scanCode] = true;
    l.polled[scanCode] = false; // a new press lives through a whole pass again
    l.pressedThisPass = true;
}

bool PollLatchedKeyPress(uint32_t scanCode) {
    if (scanCode >= 256) return false;
    Latch& l = TheLatch();
    if (!l.pressed[scanCode]) return false;
    l.polled[scanCode] = true;
    return true;
}

void ForgetPolledKeyPresses() {
    Latch& l = TheLatch();
    const bool keep = l.pressedThisPass;
    l.pressedThisPass = false;
    if (keep) return;
    for (std::size_t i = 0; i < l.pressed.size(); ++i) {
        if (l.polled[i]) l.pressed[i] = l.polled[i] = false;
    }
}

} // namespace platform
