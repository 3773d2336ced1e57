// Pad places over SDL's game-controller API. A pad SDL knows a mapping for is read through that
// mapping; any other joystick is read as its first six axes, its first fifteen buttons and its
// first hat as the d-pad. Hot-plugging is found by polling: every poll lets SDL look for new and
// lost devices, closes the pads that went and opens new ones into free places.

#include "platform/sdl2/SdlGamepads.h"

#include "platform/Gamepad.h"
#include "platform/InputDeviceBase.h"
#include "platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <set>

namespace platform::sdl2 {

namespace {

// SDL's button for each of ours.
const SDL_GameControllerButton kSdlButtons[kPadButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE,     SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
const SDL_GameControllerAxis kSdlAxes[kPadAxisCount] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

struct Place {
    SDL_GameController* controller = nullptr; // null for a joystick without a mapping
    SDL_Joystick* joystick = nullptr;         // the pad's joystick (owned by the controller if any)
    SDL_JoystickID id = -1;
};

class Places {
  public:
    bool Open() {
        // SDL drops pad presses while none of its windows has the focus, which a window without a
        // screen never gets; the input service itself stops reading devices while inactive.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (users_++ == 0) open_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        return open_;
    }
    void Close() {
        if (users_ == 0 || --users_ > 0) return;
        for (Place& p : places_)
            Drop(p);
        refused_.clear();
        if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        open_ = false;
    }

    // Lets SDL find added and removed devices, then drops lost pads and places new ones.
    void Sync() {
        if (!open_) return;
        SDL_GameControllerUpdate(); // updates every joystick and runs SDL's device detection
        for (Place& p : places_)
            if (p.joystick != nullptr && SDL_JoystickGetAttached(p.joystick) != SDL_TRUE) Drop(p);
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
            if (id < 0 || refused_.count(id) || Holds(id)) continue;
            Place* free = nullptr;
            for (Place& p : places_)
                if (p.joystick == nullptr) {
                    free = &p;
                    break;
                }
            if (free == nullptr) return;
            if (!Take(*free, i, id)) refused_.insert(id);
        }
    }

    const Place& At(int place) const { return places_[place]; }

  private:
    bool Holds(SDL_JoystickID id) const {
        return std::any_of(std::begin(places_), std::end(places_), [id](const Place& p) { return p.id == id; });
    }
    static bool Take(Place& p, int index, SDL_JoystickID id) {
        if (SDL_IsGameController(index)) {
            p.controller = SDL_GameControllerOpen(index);
            p.joystick = p.controller ? SDL_GameControllerGetJoystick(p.controller) : nullptr;
        } else {
            p.joystick = SDL_JoystickOpen(index);
        }
        if (p.joystick == nullptr) {
            if (p.controller) SDL_GameControllerClose(p.controller);
            p = Place();
            return false;
        }
        p.id = id;
        SDL_JoystickUpdate();
        return true;
    }
    static void Drop(Place& p) {
        if (p.controller)
            SDL_GameControllerClose(p.controller);
        else if (p.joystick)
            SDL_JoystickClose(p.joystick);
        p = Place();
    }

    Place places_[kPadPlaces];
    std::set<SDL_JoystickID> refused_; // devices that would not open: not tried again
    int users_ = 0;
    bool open_ = false;
};

Places& ThePlaces() {
    static Places places;
    return places;
}

class GamepadPlace : public BasicInputDevice {
  public:
    explicit GamepadPlace(int place) : place_(place) {
        static const AxisKind kinds[kPadAxisCount] = {AxisKind::X,  AxisKind::Y, AxisKind::RX,
                                                      AxisKind::RY, AxisKind::Z, AxisKind::RZ};
        uint32_t offset = 0;
        for (int a = 0; a < kPadAxisCount; ++a) {
            AddObject({PadAxisName(static_cast<PadAxis>(a)), DIDFT_ABSAXIS, offset, kinds[a], false}, 0, 65535);
            offset += 4;
        }
        for (int b = 0; b < kPadButtonCount; ++b) {
            AddObject({std::string(place == 0 ? "Pad " : "Pad 2 ") + PadButtonName(static_cast<PadButton>(b)),
                       DIDFT_PSHBUTTON, offset, AxisKind::None, false});
            offset += 1;
        }
    }

    int32_t Rumble(uint16_t low, uint16_t high, uint32_t milliseconds) override {
        const Place& p = ThePlaces().At(place_);
        if (p.joystick == nullptr) return DIERR_INPUTLOST;
        return SDL_JoystickRumble(p.joystick, low, high, milliseconds) == 0 ? DI_OK : DIERR_UNSUPPORTED;
    }

  protected:
    void Refresh() override {
        ThePlaces().Sync();
        const Place& p = ThePlaces().At(place_);
        for (int a = 0; a < kPadAxisCount; ++a)
            axes_[a] = ReadAxis(p, a);
        for (int b = 0; b < kPadButtonCount; ++b)
            buttons_[b] = ReadButton(p, b);
    }
    uint32_t ReadObject(size_t object) override {
        if (object < kPadAxisCount) return axes_[object];
        object -= kPadAxisCount;
        return object < kPadButtonCount && buttons_[object] ? 0x80 : 0;
    }

  private:
    // Sticks -32768..32767 and triggers 0..32767 both become 0..65535 with the rest at the centre,
    // so a trigger at rest holds neither of its keys.
    static uint32_t ReadAxis(const Place& p, int a) {
        int v = 0;
        if (p.controller)
            v = SDL_GameControllerGetAxis(p.controller, kSdlAxes[a]);
        else if (p.joystick && a < SDL_JoystickNumAxes(p.joystick))
            v = SDL_JoystickGetAxis(p.joystick, a);
        if (a >= static_cast<int>(PadAxis::LeftTrigger)) v = std::max(v, 0);
        return static_cast<uint32_t>(v + 32768);
    }
    static bool ReadButton(const Place& p, int b) {
        if (p.controller) return SDL_GameControllerGetButton(p.controller, kSdlButtons[b]) != 0;
        if (p.joystick == nullptr) return false;
        if (b >= static_cast<int>(PadButton::DpadUp) && SDL_JoystickNumHats(p.joystick) > 0) {
            const Uint8 hat = SDL_JoystickGetHat(p.joystick, 0);
            static const Uint8 bits[] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};
            if (hat & bits[b - static_cast<int>(PadButton::DpadUp)]) return true;
        }
        return b < SDL_JoystickNumButtons(p.joystick) && SDL_JoystickGetButton(p.joystick, b) != 0;
    }

    int place_;
    uint32_t axes_[kPadAxisCount] = {32768, 32768, 32768, 32768, 32768, 32768};
    bool buttons_[kPadButtonCount] = {};
};

// ---- the virtual pad ----

SDL_Joystick* g_virtual = nullptr; // the virtual pad while plugged in (our own handle, to set its values)
int g_rumbles = 0;
bool g_virtualSubsystem = false;

int CountRumble(void*, Uint16, Uint16) {
    ++g_rumbles;
    return 0;
}

} // namespace

bool OpenGamepads() {
    return ThePlaces().Open();
}

void CloseGamepads() {
    ThePlaces().Close();
}

std::unique_ptr<InputDevice> CreateGamepadPlace(int place) {
    if (place < 0 || place >= kPadPlaces) return nullptr;
    return std::make_unique<GamepadPlace>(place);
}

const char* GamepadPlaceName(int place) {
    return place == 0 ? "Gamepad 1" : "Gamepad 2";
}

} // namespace platform::sdl2

namespace platform {

bool PlugVirtualPad(std::string& error) {
    if (CurrentBackend() == Backend::Headless) {
        error = "the headless backend reads no pads (run on SDL, with SDL_VIDEODRIVER=dummy for no screen)";
        return false;
    }
    if (sdl2::g_virtual != nullptr) return true;
    if (!sdl2::g_virtualSubsystem) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            error = std::string("no game controllers: ") + SDL_GetError();
            return false;
        }
        sdl2::g_virtualSubsystem = true;
    }
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Vantor Virtual Pad";
    desc.Rumble = sdl2::CountRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        error = std::string("cannot attach a virtual pad: ") + SDL_GetError();
        return false;
    }
    sdl2::g_virtual = SDL_JoystickOpen(index);
    if (sdl2::g_virtual == nullptr) {
        SDL_JoystickDetachVirtual(index);
        error = std::string("cannot open the virtual pad: ") + SDL_GetError();
        return false;
    }
    sdl2::g_rumbles = 0;
    SetVirtualPadAxis(PadAxis::LeftTrigger, 0);
    SetVirtualPadAxis(PadAxis::RightTrigger, 0);
    return true;
}

bool UnplugVirtualPad() {
    if (sdl2::g_virtual == nullptr) return false;
    // The device index may have moved as other devices came and went: find it by instance id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(sdl2::g_virtual);
    SDL_JoystickClose(sdl2::g_virtual);
    sdl2::g_virtual = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    return true;
}

bool VirtualPadPlugged() {
    return sdl2::g_virtual != nullptr;
}

bool SetVirtualPadButton(PadButton button, bool down) {
    const int b = static_cast<int>(button);
    if (sdl2::g_virtual == nullptr || b < 0 || b >= kPadButtonCount) return false;
    return SDL_JoystickSetVirtualButton(sdl2::g_virtual, sdl2::kSdlButtons[b], down ? 1 : 0) == 0;
}

bool SetVirtualPadAxis(PadAxis axis, int value) {
    const int a = static_cast<int>(axis);
    if (sdl2::g_virtual == nullptr || a < 0 || a >= kPadAxisCount) return false;
    const bool trigger = a >= static_cast<int>(PadAxis::LeftTrigger);
    int v = std::clamp(value, trigger ? 0 : -32768, 32767);
    // SDL reads a trigger from the whole range of its raw axis: -32768 is at rest.
    if (trigger) v = v * 2 - 32768;
    return SDL_JoystickSetVirtualAxis(sdl2::g_virtual, sdl2::kSdlAxes[a], static_cast<Sint16>(v)) == 0;
}

int VirtualPadRumbles() {
    return sdl2::g_rumbles;
}

} // namespace platform
