// XInput is loaded at run time from whichever version the system has. Asking XInput about a slot
// with no pad is slow, so empty slots are looked at again at most twice a second.
#include "platform/win32/XInputPlaces.h"

#include "platform/Gamepad.h"
#include "platform/InputDeviceBase.h"
#include "platform/win32/Win32Api.h"

#include <xinput.h>

#include <algorithm>
#include <string>

namespace platform::win32 {

namespace {

using XInputGetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
using XInputSetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_VIBRATION*);

// The entry points of the loaded library. Both are null when none was found; set alone can be
// null, in which case pads are read but cannot rumble.
struct XInputEntries {
    XInputGetStateFn get = nullptr;
    XInputSetStateFn set = nullptr;
};

// The search runs once, on the first call, and its result is kept for the life of the program,
// even when nothing was found.
const XInputEntries& XInput() {
    static const XInputEntries entries = [] {
        XInputEntries e;
        for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
            HMODULE m = ::LoadLibraryW(name);
            if (m == nullptr) continue;
            e.get = reinterpret_cast<XInputGetStateFn>(
                reinterpret_cast<void*>(::GetProcAddress(m, "XInputGetState")));
            e.set = reinterpret_cast<XInputSetStateFn>(
                reinterpret_cast<void*>(::GetProcAddress(m, "XInputSetState")));
            // XInputGetState alone decides whether a library will do. The library is never freed
            // after this, as the pointers lead into it.
            if (e.get != nullptr) return e;
            ::FreeLibrary(m);
            e = XInputEntries();
        }
        return e;
    }();
    return entries;
}

// Our buttons as XInput's (the guide button is not reported by XInputGetState).
const WORD kButtonMasks[kPadButtonCount] = {
    XINPUT_GAMEPAD_A,
    XINPUT_GAMEPAD_B,
    XINPUT_GAMEPAD_X,
    XINPUT_GAMEPAD_Y,
    XINPUT_GAMEPAD_LEFT_SHOULDER,
    XINPUT_GAMEPAD_RIGHT_SHOULDER,
    XINPUT_GAMEPAD_BACK,
    XINPUT_GAMEPAD_START,
    XINPUT_GAMEPAD_LEFT_THUMB,
    XINPUT_GAMEPAD_RIGHT_THUMB,
    0,
    XINPUT_GAMEPAD_DPAD_UP,
    XINPUT_GAMEPAD_DPAD_DOWN,
    XINPUT_GAMEPAD_DPAD_LEFT,
    XINPUT_GAMEPAD_DPAD_RIGHT,
};

// Keeps which XInput slot feeds each place. A pad keeps its place while it stays connected: with
// pads in slots 0 and 1, pulling the first empties place 0 and leaves the second in place 1, and a
// pad that then appears in slot 2 takes place 0.
class Places {
  public:
    // Drops pads that went and puts newly connected ones into free places.
    void Sync() {
        const XInputEntries& x = XInput();
        if (x.get == nullptr) return;
        for (int& slot : slots_) {
            XINPUT_STATE s;
            // Occupied slots are asked on every call, which is quick and notices a lost pad at
            // once. Only the search for new pads below is limited in time.
            if (slot >= 0 && x.get(static_cast<DWORD>(slot), &s) != ERROR_SUCCESS) slot = -1;
        }
        const ULONGLONG now = ::GetTickCount64();
        // Zero means no search has been made yet, so the first call always looks.
        if (looked_ != 0 && now - looked_ < 500) return;
        looked_ = now;
        for (int i = 0; i < XUSER_MAX_COUNT; ++i) {
            // A slot that already feeds a place is skipped, or one pad would fill both.
            if (std::find(std::begin(slots_), std::end(slots_), i) != std::end(slots_)) continue;
            int* free = std::find(std::begin(slots_), std::end(slots_), -1);
            if (free == std::end(slots_)) return;
            XINPUT_STATE s;
            if (x.get(static_cast<DWORD>(i), &s) == ERROR_SUCCESS) *free = i;
        }
    }
    // The place is not range checked; CreateXInputPlace lets only valid ones through.
    int Slot(int place) const { return slots_[place]; }
    bool Any() {
        Sync();
        return std::any_of(std::begin(slots_), std::end(slots_), [](int s) { return s >= 0; });
    }

  private:
    // The XInput slot of each place, or -1 when the place is free.
    int slots_[kPadPlaces] = {-1, -1};
    ULONGLONG looked_ = 0;
};

Places& ThePlaces() {
    static Places places;
    return places;
}

// Presents one place as an input device. Refresh takes a snapshot of the pad, and ReadObject
// answers from that snapshot, so the values of one poll belong together.
class XInputPlace : public BasicInputDevice {
  public:
    explicit XInputPlace(int place) : place_(place) {
        static const AxisKind kinds[kPadAxisCount] = {AxisKind::X,  AxisKind::Y, AxisKind::RX,
                                                      AxisKind::RY, AxisKind::Z, AxisKind::RZ};
        // Axes take four bytes each and buttons one, so six axes fill offsets 0 to 23 and the
        // first button is at 24. ReadObject counts objects in this same order, axes first, so the
        // two must change together.
        uint32_t offset = 0;
        for (int a = 0; a < kPadAxisCount; ++a) {
            AddObject({PadAxisName(static_cast<PadAxis>(a)), DIDFT_ABSAXIS, offset, kinds[a], false}, 0,
                      65535);
            offset += 4;
        }
        for (int b = 0; b < kPadButtonCount; ++b) {
            AddObject({std::string(place == 0 ? "Pad " : "Pad 2 ") + PadButtonName(static_cast<PadButton>(b)),
                       DIDFT_PSHBUTTON, offset, AxisKind::None, false});
            offset += 1;
        }
    }
    ~XInputPlace() override { Vibrate(0, 0); }

    int32_t Rumble(uint16_t low, uint16_t high, uint32_t milliseconds) override {
        if (ThePlaces().Slot(place_) < 0) return DIERR_INPUTLOST;
        // Vibrate clears rumbleEnd_, so the end time has to be set after the call and not before
        // it.
        if (!Vibrate(low, high)) return DIERR_UNSUPPORTED;
        // XInput keeps a pad vibrating until told otherwise: the polls stop it in time.
        rumbleEnd_ = ::GetTickCount64() + milliseconds;
        return DI_OK;
    }

  protected:
    void Refresh() override {
        ThePlaces().Sync();
        const int slot = ThePlaces().Slot(place_);
        // Cleared first, so an empty place or a failed read gives a pad at rest rather than the
        // last buttons held. The get pointer needs no test here: without it Sync never fills a
        // slot.
        state_ = XINPUT_STATE{};
        if (slot >= 0 && XInput().get(static_cast<DWORD>(slot), &state_) != ERROR_SUCCESS)
            state_ = XINPUT_STATE{};
        if (rumbleEnd_ != 0 && ::GetTickCount64() >= rumbleEnd_) Vibrate(0, 0);
    }
    // Sticks and triggers as 0..65535 with the rest at the centre (Y growing downwards, as
    // DirectInput reports it), so a trigger at rest holds neither of its keys.
    uint32_t ReadObject(size_t object) override {
        const XINPUT_GAMEPAD& g = state_.Gamepad;
        // Maps 0..255 to the upper half of the range: 0 gives 32768, 128 gives 49215 and 255 gives
        // 65535.
        auto trigger = [](BYTE v) { return 32768u + static_cast<uint32_t>(v) * 32767u / 255u; };
        switch (object) {
        case 0:
            return static_cast<uint32_t>(g.sThumbLX + 32768);
        case 1:
            // Up is positive in XInput, so the value is turned round: 32767 gives 0 and -32768
            // gives 65535. Subtracting from 32767 keeps both ends in range and puts the rest at
            // 32767, one below that of the X axes.
            return static_cast<uint32_t>(32767 - g.sThumbLY);
        case 2:
            return static_cast<uint32_t>(g.sThumbRX + 32768);
        case 3:
            return static_cast<uint32_t>(32767 - g.sThumbRY);
        case 4:
            return trigger(g.bLeftTrigger);
        case 5:
            return trigger(g.bRightTrigger);
        default: {
            const size_t b = object - kPadAxisCount;
            // A pressed button reads as 0x80, the bit DirectInput sets. A zero entry in
            // kButtonMasks matches nothing, so that button always reads as released.
            return b < kPadButtonCount && (g.wButtons & kButtonMasks[b]) ? 0x80 : 0;
        }
        }
    }

  private:
    bool Vibrate(uint16_t low, uint16_t high) {
        // Each call cancels a pending stop, whether or not the pad can be reached, so Refresh does
        // not try the same stop again on every poll.
        rumbleEnd_ = 0;
        const int slot = ThePlaces().Slot(place_);
        if (slot < 0 || XInput().set == nullptr) return false;
        XINPUT_VIBRATION v{low, high};
        return XInput().set(static_cast<DWORD>(slot), &v) == ERROR_SUCCESS;
    }

    int place_;
    XINPUT_STATE state_{};
    // Tick count at which Refresh stops the motors, or 0 when no stop is due.
    ULONGLONG rumbleEnd_ = 0;
};

} // namespace

std::unique_ptr<InputDevice> CreateXInputPlace(int place) {
    if (place < 0 || place >= kPadPlaces) return nullptr;
    return std::make_unique<XInputPlace>(place);
}

const char* XInputPlaceName(int place) {
    return place == 0 ? "Gamepad 1" : "Gamepad 2";
}

// This also runs Sync, so it can assign places. A pad plugged in just after a search may go unseen
// for up to half a second.
bool AnyXInputPad() {
    return ThePlaces().Any();
}

} // namespace platform::win32
