#include "platform/KeyLatch.h"

#include <array>
#include <cstddef>

namespace platform {

namespace {
struct Latch {
    std::array<bool, 256> pressed{};
    std::array<bool, 256> polled{};
    // A dropped latch whose key no poll has reported up since: a new press of it must be seen as
    // a second press, so the poll before it reports the key up (upOwed).
    std::array<bool, 256> unseenRelease{};
    std::array<bool, 256> upOwed{};
    bool pressedThisPass = false;
    uint64_t revision = 0;
};

Latch& TheLatch() {
    static Latch latch;
    return latch;
}
} // namespace

void LatchKeyPress(uint32_t scanCode) {
    if (scanCode == 0 || scanCode >= 256) return;
    Latch& l = TheLatch();
    if ((l.pressed[scanCode] && l.polled[scanCode]) || l.unseenRelease[scanCode]) l.upOwed[scanCode] = true;
    l.unseenRelease[scanCode] = false;
    l.pressed[scanCode] = true;
    l.polled[scanCode] = false; // a new press lives through a whole pass again
    l.pressedThisPass = true;
    ++l.revision;
}

void LatchKeyHeld(uint32_t scanCode) {
    if (scanCode == 0 || scanCode >= 256) return;
    Latch& l = TheLatch();
    if (l.pressed[scanCode] || l.upOwed[scanCode]) return;
    l.pressed[scanCode] = true;
    l.polled[scanCode] = false;
    l.pressedThisPass = true;
    ++l.revision;
}

bool PollKeyState(uint32_t scanCode, bool downNow) {
    if (scanCode >= 256) return downNow;
    Latch& l = TheLatch();
    if (l.upOwed[scanCode]) {
        l.upOwed[scanCode] = false;
        ++l.revision;
        return false;
    }
    if (l.pressed[scanCode]) {
        if (!l.polled[scanCode]) ++l.revision;
        l.polled[scanCode] = true;
        return true;
    }
    if (!downNow && l.unseenRelease[scanCode]) {
        l.unseenRelease[scanCode] = false;
        ++l.revision;
    }
    return downNow;
}

void ForgetPolledKeyPresses() {
    Latch& l = TheLatch();
    const bool keep = l.pressedThisPass;
    l.pressedThisPass = false;
    if (keep) return;
    for (std::size_t i = 0; i < l.pressed.size(); ++i) {
        if (!l.polled[i]) continue;
        l.pressed[i] = l.polled[i] = false;
        l.unseenRelease[i] = true;
        ++l.revision;
    }
}

uint64_t KeyLatchRevision() {
    return TheLatch().revision;
}

} // namespace platform
