#include "platform/sdl2/ScanCodes.h"

#include <array>

namespace platform::sdl2 {

namespace {

struct Mapping {
    SDL_Scancode sdl;
    uint32_t scanCode;
};

// SDL scancodes (USB usage positions) to DirectInput scan codes.
constexpr Mapping kMappings[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, // Kana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73}, // Ro
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, // Convert
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, // No convert
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, // Yen
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90},
    {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0},
    {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2},
    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_SYSREQ, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9},
    {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB},
    {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

struct Tables {
    std::array<uint8_t, SDL_NUM_SCANCODES> fromSdl{};
    std::array<std::vector<SDL_Scancode>, 256> toSdl;
    Tables() {
        for (const Mapping& m : kMappings) {
            fromSdl[m.sdl] = static_cast<uint8_t>(m.scanCode);
            toSdl[m.scanCode].push_back(m.sdl);
        }
    }
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

// Characters of the keys whose virtual key follows the layout, as Windows names them on the
// common layouts (US and German share most of these keys).
uint32_t VirtualKeyForCharacter(SDL_Keycode key) {
    if (key >= 'a' && key <= 'z') return static_cast<uint32_t>(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return static_cast<uint32_t>(key);
    switch (key) {
    case ';':
    case 0xFC: // u umlaut
        return VK_OEM_1;
    case '=':
    case '+':
        return VK_OEM_PLUS;
    case ',':
        return VK_OEM_COMMA;
    case '-':
        return VK_OEM_MINUS;
    case '.':
        return VK_OEM_PERIOD;
    case '/':
    case '#':
        return VK_OEM_2;
    case '`':
    case 0xF6: // o umlaut
        return VK_OEM_3;
    case '[':
    case 0xDF: // sharp s
        return VK_OEM_4;
    case '\\':
    case '^':
        return VK_OEM_5;
    case ']':
    case 0xB4: // acute accent
        return VK_OEM_6;
    case '\'':
    case 0xE4: // a umlaut
        return VK_OEM_7;
    case '<':
        return VK_OEM_102;
    default:
        return 0;
    }
}

bool FollowsLayout(SDL_Scancode s) {
    return (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_0) ||
           (s >= SDL_SCANCODE_MINUS && s <= SDL_SCANCODE_SLASH) || s == SDL_SCANCODE_NONUSBACKSLASH;
}

} // namespace

uint32_t ScanCodeFromSdl(SDL_Scancode scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return GetTables().fromSdl[scancode];
}

const std::vector<SDL_Scancode>& SdlScancodesFor(uint32_t scanCode) {
    static const std::vector<SDL_Scancode> none;
    if (scanCode >= 256) return none;
    return GetTables().toSdl[scanCode];
}

uint32_t LayoutVirtualKey(SDL_Scancode scancode) {
    if (!FollowsLayout(scancode)) return 0;
    return VirtualKeyForCharacter(SDL_GetKeyFromScancode(scancode));
}

namespace {
uint64_t g_eventPumps = 0;
}

void NoteEventsPumped() {
    ++g_eventPumps;
}

uint64_t EventPumps() {
    return g_eventPumps;
}

bool ScanCodeDown(uint32_t scanCode) {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (state == nullptr) return false;
    for (SDL_Scancode s : SdlScancodesFor(scanCode))
        if (s < count && state[s]) return true;
    return false;
}

bool TranslateKeyEvent(const SDL_KeyboardEvent& event, KeyMessage& message) {
    const uint32_t scanCode = ScanCodeFromSdl(event.keysym.scancode);
    if (scanCode == 0) return false;
    const bool down = event.type == SDL_KEYDOWN;
    const Uint16 mod = event.keysym.mod;
    uint16_t altBits = mod & KMOD_ALT;
    uint16_t ctrlBits = mod & KMOD_CTRL;
    // Modifiers besides the key itself.
    if (event.keysym.scancode == SDL_SCANCODE_LALT) altBits &= ~KMOD_LALT;
    if (event.keysym.scancode == SDL_SCANCODE_RALT) altBits &= ~KMOD_RALT;
    if (event.keysym.scancode == SDL_SCANCODE_LCTRL) ctrlBits &= ~KMOD_LCTRL;
    if (event.keysym.scancode == SDL_SCANCODE_RCTRL) ctrlBits &= ~KMOD_RCTRL;
    KeyModifiers modifiers;
    modifiers.alt = altBits != 0;
    modifiers.ctrl = ctrlBits != 0;
    modifiers.numLock = (mod & KMOD_NUM) != 0;
    const bool wasDown = down && event.repeat != 0;
    message = MakeKeyMessage(scanCode, down, wasDown, modifiers, LayoutVirtualKey(event.keysym.scancode));
    return true;
}

} // namespace platform::sdl2
