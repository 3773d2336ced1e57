// SDL keys in DirectInput numbering, and the Windows key messages made for them (what the sdl2
// window posts and the message back end reads back).

#include "platform/InputDevices.h"
#include "platform/sdl2/ScanCodes.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(ScanCodeTableTest, SdlKeysMapToDirectInputScanCodes) {
    const std::pair<SDL_Scancode, uint32_t> cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_RETURN, 28},    {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_A, 30},         {SDL_SCANCODE_LSHIFT, 42},    {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_RSHIFT, 54},    {SDL_SCANCODE_LALT, 56},      {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_F1, 59},        {SDL_SCANCODE_F10, 68},       {SDL_SCANCODE_F11, 87},
        {SDL_SCANCODE_KP_7, 71},      {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NONUSBACKSLASH, 86},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},    {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_RALT, 184},     {SDL_SCANCODE_HOME, 199},     {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_PAGEUP, 201},   {SDL_SCANCODE_LEFT, 203},     {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_END, 207},      {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_PAGEDOWN, 209},
        {SDL_SCANCODE_INSERT, 210},   {SDL_SCANCODE_DELETE, 211},   {SDL_SCANCODE_LGUI, 219},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (auto [sdl, scan] : cases) {
        EXPECT_EQ(sdl2::ScanCodeFromSdl(sdl), scan) << SDL_GetScancodeName(sdl);
        if (scan) {
            const auto& back = sdl2::SdlScancodesFor(scan);
            EXPECT_NE(std::find(back.begin(), back.end(), sdl), back.end()) << scan;
        }
    }
    // Every key of the keyboard device has a name, in ascending order.
    uint32_t last = 0;
    for (const KeyboardKey& k : KeyboardKeys()) {
        EXPECT_GT(k.scanCode, last);
        EXPECT_NE(std::string(k.name), "");
        last = k.scanCode;
    }
}

TEST(KeyMessageTest, MessagesCarryVirtualKeyScanCodeAndFlags) {
    struct Case {
        uint32_t scan;
        bool down, wasDown;
        KeyModifiers mods;
        uint32_t message;
        uint32_t vk;
        uint32_t lParam;
    } cases[] = {
        // Left arrow: extended, scan 0x4B.
        {203, true, false, {}, WM_KEYDOWN, VK_LEFT, 0x014B0001},
        {203, true, true, {}, WM_KEYDOWN, VK_LEFT, 0x414B0001},
        {203, false, true, {}, WM_KEYUP, VK_LEFT, 0xC14B0001},
        // Right Ctrl: VK_CONTROL with the extended bit; left Ctrl without.
        {157, true, false, {}, WM_KEYDOWN, VK_CONTROL, 0x011D0001},
        {29, true, false, {}, WM_KEYDOWN, VK_CONTROL, 0x001D0001},
        // Right Shift keeps its own scan code.
        {54, true, false, {}, WM_KEYDOWN, VK_SHIFT, 0x00360001},
        // Alt itself and keys with Alt held are system keys with the context bit.
        {56, true, false, {}, WM_SYSKEYDOWN, VK_MENU, 0x20380001},
        {62, true, false, {true, false, false}, WM_SYSKEYDOWN, VK_F4, 0x203E0001},
        {28, false, true, {true, false, false}, WM_SYSKEYUP, VK_RETURN, 0xE01C0001},
        // With Ctrl held as well (AltGr) they are ordinary keys.
        {184, true, false, {false, true, false}, WM_KEYDOWN, VK_MENU, 0x01380001},
        // The numeric pad: navigation keys without Num Lock, digits with it; its Enter is extended.
        {71, true, false, {}, WM_KEYDOWN, VK_HOME, 0x00470001},
        {71, true, false, {false, false, true}, WM_KEYDOWN, VK_NUMPAD7, 0x00470001},
        {156, true, false, {}, WM_KEYDOWN, VK_RETURN, 0x011C0001},
        {0x44, true, false, {}, WM_SYSKEYDOWN, VK_F10, 0x00440001},
    };
    for (const Case& c : cases) {
        const KeyMessage m = MakeKeyMessage(c.scan, c.down, c.wasDown, c.mods);
        EXPECT_EQ(m.message, c.message) << c.scan;
        EXPECT_EQ(m.wParam, c.vk) << c.scan;
        EXPECT_EQ(static_cast<uint32_t>(m.lParam), c.lParam) << std::hex << c.scan;
    }
    // Letters follow the layout's virtual key when one is given (Z and Y swapped).
    EXPECT_EQ(MakeKeyMessage(0x15, true, false, {}, 'Z').wParam, WParam('Z'));
}

TEST(KeyMessageTest, UsLayoutScanCodesGiveTheirVirtualKeys) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x1E, 'A'},      {0x2C, 'Z'},        {0x02, '1'},       {0x0B, '0'},      {0x1C, VK_RETURN},
        {0x47, VK_HOME},  {0x48, VK_UP},      {0x53, VK_DELETE}, {0x2A, VK_SHIFT}, {0x36, VK_SHIFT},
        {0x27, VK_OEM_1}, {0x56, VK_OEM_102}, {0x57, VK_F11},    {0x00, 0},        {0xC8, 0},
    };
    for (auto [scan, vk] : cases)
        EXPECT_EQ(UsScanCodeToVirtualKey(scan), vk) << scan;
}

TEST(KeyMessageTest, SdlKeyEventsBecomeKeyMessages) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.keysym.scancode = SDL_SCANCODE_LEFT;
    KeyMessage m;
    ASSERT_TRUE(sdl2::TranslateKeyEvent(e, m));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, VK_LEFT);
    EXPECT_EQ(static_cast<uint32_t>(m.lParam), 0x014B0001u);

    e.type = SDL_KEYUP;
    e.keysym.scancode = SDL_SCANCODE_RCTRL;
    e.keysym.mod = KMOD_RCTRL; // the key's own bit does not count as a held modifier
    ASSERT_TRUE(sdl2::TranslateKeyEvent(e, m));
    EXPECT_EQ(m.message, WM_KEYUP);
    EXPECT_EQ(m.wParam, VK_CONTROL);
    EXPECT_EQ(static_cast<uint32_t>(m.lParam), 0xC11D0001u);

    e.type = SDL_KEYDOWN;
    e.repeat = 1;
    e.keysym.scancode = SDL_SCANCODE_F4;
    e.keysym.mod = KMOD_LALT;
    ASSERT_TRUE(sdl2::TranslateKeyEvent(e, m));
    EXPECT_EQ(m.message, WM_SYSKEYDOWN);
    EXPECT_EQ(static_cast<uint32_t>(m.lParam), 0x603E0001u);

    e.keysym.scancode = SDL_SCANCODE_UNKNOWN;
    EXPECT_FALSE(sdl2::TranslateKeyEvent(e, m));
}

} // namespace
