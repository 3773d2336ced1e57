// The window-message back end: its fixed table, key translation (right Shift, extended keys, the
// numeric pad), the AltGr handling, the mouse from the cursor and buttons, the binding file.

#include "InputTestSupport.h"

#include "framework/MemoryStream.h"
#include "framework/Win32Window.h"
#include "input/CWinInput.h"
#include "input/KeyNames.h"

namespace {

using namespace Strata;
namespace headless = platform::headless;

// Drives the window-message back end as a running window would: messages enter through the
// window's subclass manager, and the tests then ask the input object for key, button and cursor
// state. Keyboard messages take effect as they are dispatched, while cursor movement is only seen
// by a TaskRun. The window has to exist before the input is initialized, and every test starts
// after one tick.
class MessageInputTest : public inputtest::InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        window = std::make_unique<Win32Window>();
        ASSERT_TRUE(input.Initialize(&env()));
        input.TaskRun();
    }
    void TearDown() override {
        // Goes backwards through SetUp: the input lets go while the window and the "Logger"
        // service still exist.
        input.Release();
        window.reset();
        InputFixture::TearDown();
    }
    // A key message as Windows sends it: scan code in bits 16-23, extended bit 24.
    void Key(bool down, uint32_t vk, uint32_t scan, bool extended = false) {
        // The lowest bit is a repeat count of 1. The left arrow, scan 0x4B and extended, gives
        // 0x014B0001.
        platform::LParam l = static_cast<platform::LParam>((scan << 16) | (extended ? 1u << 24 : 0) | 1);
        // A release also sets bits 30 (was down) and 31 (going up), so the left arrow becomes
        // 0xC14B0001. A press leaves bit 30 clear, even when the key is already held.
        if (!down) l |= static_cast<platform::LParam>(3u << 30);
        window->GetSubclassManager().Dispatch(nullptr, down ? platform::WM_KEYDOWN : platform::WM_KEYUP, vk,
                                              l);
    }

    std::unique_ptr<Win32Window> window;
    CWinInput input;
};

TEST_F(MessageInputTest, VirtualKeysAreTheKeyCodesWithTheirNames) {
    // Codes 0 to 218 are keyboard and mouse buttons, two joysticks follow with 4 directions and 32
    // buttons each, then two wheel entries: 219 + 2 * 36 + 2 = 293.
    EXPECT_EQ(input.VKeyCount(), 293);
    // Most samples sit on the borders of these blocks, so an entry too many or too few in one
    // block shows up as a wrong name in the next.
    const std::pair<int, const char*> names[] = {{0, "No Key"},
                                                 {1, "Escape"},
                                                 {40, "\xC4"},
                                                 {218, "Mouse Middle Button"},
                                                 {219, "Joystick 1 left"},
                                                 {222, "Joystick 1 down"},
                                                 {223, "Joystick 1 Button 0"},
                                                 {254, "Joystick 1 Button 31"},
                                                 {255, "Joystick 2 left"},
                                                 {290, "Joystick 2 Button 31"},
                                                 {291, "Mousewheel up"},
                                                 {292, "Mousewheel down"}};
    for (auto [vkey, name] : names)
        EXPECT_EQ(input.VKeyName(vkey), name) << vkey;
    // The table is fixed, so a key code is its own virtual key. That is why the tests can pass
    // KEY_ constants to VKeyPressed.
    for (int code : {1, 57, 203, 216, 291})
        EXPECT_EQ(input.MapKeyToVKey(code), code);
    EXPECT_EQ(input.DeviceName(0), "Keyboard");
    EXPECT_EQ(input.DeviceName(2), "Joystick");
    EXPECT_EQ(input.DeviceName(3), ""); // no joystick attached
}

TEST_F(MessageInputTest, KeyMessagesTranslateToTheirCodes) {
    // The virtual key alone is not enough to find the code. The two Shift keys differ only in
    // their scan code, and the two Return keys only in the extended bit.
    struct Case {
        uint32_t vk, scan;
        bool extended;
        int code;
    } cases[] = {
        {platform::VK_SHIFT, 0x2A, false, KEY_LSHIFT},    {platform::VK_SHIFT, 0x36, false, KEY_RSHIFT},
        {platform::VK_RETURN, 0x1C, false, KEY_RETURN},   {platform::VK_RETURN, 0x1C, true, KEY_NUMPADENTER},
        {platform::VK_CONTROL, 0x1D, true, KEY_RCONTROL}, {platform::VK_MENU, 0x38, false, KEY_LMENU},
        {platform::VK_LEFT, 0x4B, true, KEY_LEFT},        {platform::VK_LEFT, 0x4B, false, KEY_NUMPAD4},
        {platform::VK_HOME, 0x47, false, KEY_NUMPAD7},    {platform::VK_DELETE, 0x53, true, KEY_DELETE},
        {platform::VK_DELETE, 0x53, false, KEY_DECIMAL},  {'A', 0x1E, false, KEY_A},
    };
    // No tick runs here, so the state has to change with the message itself. Releasing with the
    // same values also leaves nothing held for later rows that share a virtual key.
    for (const Case& c : cases) {
        Key(true, c.vk, c.scan, c.extended);
        EXPECT_TRUE(input.VKeyPressed(c.code)) << c.vk << "/" << c.scan;
        Key(false, c.vk, c.scan, c.extended);
        EXPECT_FALSE(input.VKeyPressed(c.code)) << c.vk << "/" << c.scan;
    }
}

TEST_F(MessageInputTest, AltGrLeavesLeftCtrlUpButARealLeftCtrlStaysDown) {
    // AltGr: Windows sends a left Ctrl, then the right Alt.
    Key(true, platform::VK_CONTROL, 0x1D);
    // The extended Alt is what tells AltGr apart: on its arrival the left Ctrl reported just
    // before is taken back.
    Key(true, platform::VK_MENU, 0x38, true);
    EXPECT_FALSE(input.VKeyPressed(KEY_LCONTROL));
    EXPECT_TRUE(input.VKeyPressed(KEY_RMENU));
    Key(false, platform::VK_MENU, 0x38, true);
    Key(false, platform::VK_CONTROL, 0x1D);

    // The real left Ctrl first, then AltGr (whose own left Ctrl repeats the held one).
    Key(true, platform::VK_CONTROL, 0x1D);
    // With two Ctrl presses on record the Alt may only cancel the second, so the left Ctrl has to
    // read as held below.
    Key(true, platform::VK_CONTROL, 0x1D);
    Key(true, platform::VK_MENU, 0x38, true);
    EXPECT_TRUE(input.VKeyPressed(KEY_LCONTROL));
    EXPECT_TRUE(input.VKeyPressed(KEY_RMENU));
    EXPECT_TRUE(input.CtrlPressed());
    EXPECT_TRUE(input.AltPressed());
}

TEST_F(MessageInputTest, TheScriptedKeyboardDrivesTheMessagePath) {
    // The base TearDown clears this sink before it resets the headless input. By then the window
    // is gone, so a message sent by the reset must not get here.
    headless::SetMessageSink([&](uint32_t m, platform::WParam w, platform::LParam l) {
        window->GetSubclassManager().Dispatch(nullptr, m, w, l);
    });
    // The key code is turned into a message and back again. For the right Ctrl the extended bit
    // has to survive the trip, otherwise it would come out as the left one.
    headless::SetKey(KEY_LEFT, true);
    headless::SetKey(KEY_RCONTROL, true);
    EXPECT_TRUE(input.KeyPressed(KEY_LEFT));
    EXPECT_TRUE(input.KeyPressed(KEY_RCONTROL));
    EXPECT_FALSE(input.KeyPressed(KEY_LCONTROL));
    headless::SetKey(KEY_LEFT, false);
    EXPECT_FALSE(input.KeyPressed(KEY_LEFT));
    headless::SetKey(KEY_RSHIFT, true);
    EXPECT_TRUE(input.KeyPressed(KEY_RSHIFT));
}

TEST_F(MessageInputTest, TheMouseComesFromTheCursorAndTheButtons) {
    // Movement counts from the cursor position of the previous tick, here the one in SetUp. Both
    // differences are positive, which means right and down.
    headless::SetMouse(40, 10);
    headless::SetMouseButton(0, true);
    headless::SetMouseButton(2, true);
    input.TaskRun();
    EXPECT_TRUE(input.KeyPressed(KEY_MOUSE_RIGHT));
    EXPECT_TRUE(input.KeyPressed(KEY_MOUSE_DOWN));
    // Button n is bit n of the mask: buttons 0 and 2 give 1 + 4 = 5.
    EXPECT_EQ(input.MouseButtons(), 1 + 4);
    EXPECT_EQ(input.MouseX(), 40);
    // The cursor has not moved since the last tick, so the direction key lets go by itself.
    // Movement has no release message that could do it.
    input.TaskRun();
    EXPECT_FALSE(input.KeyPressed(KEY_MOUSE_RIGHT));
}

TEST_F(MessageInputTest, AClickOrKeyTapWithinOneMessagePumpIsReportedOnceAfterTheTick) {
    // Down and up arrive before the tick: the states, asking after it, still see one press.
    auto& manager = window->GetSubclassManager();
    manager.Dispatch(nullptr, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, 0);
    manager.Dispatch(nullptr, platform::WM_LBUTTONUP, 0, 0);
    // KEY_SPACE can stand in for the scan code because the two numbers agree for keys without the
    // extended bit.
    Key(true, 0x20, KEY_SPACE);
    Key(false, 0x20, KEY_SPACE);
    input.TaskRun();
    // The key is already up, so the plain state is false. ReleasedKeyPressed still finds the
    // remembered press, and asking uses it up: the second call gets false.
    EXPECT_FALSE(input.KeyPressed(KEY_MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(input.ReleasedKeyPressed(KEY_MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(input.ReleasedKeyPressed(KEY_MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(input.ReleasedKeyPressed(KEY_SPACE));
    EXPECT_FALSE(input.ReleasedKeyPressed(KEY_SPACE));

    // Unasked, such a press lasts through every tick of the loop pass (the states ask once per
    // frame, after the ticks) and goes with the first tick after the pass is done.
    manager.Dispatch(nullptr, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, 0);
    manager.Dispatch(nullptr, platform::WM_LBUTTONUP, 0, 0);
    for (int tick = 0; tick < 20; ++tick)
        input.TaskRun();
    EXPECT_TRUE(input.ReleasedKeyPressed(KEY_MOUSE_BUTTON_LEFT));
    manager.Dispatch(nullptr, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, 0);
    manager.Dispatch(nullptr, platform::WM_LBUTTONUP, 0, 0);
    input.TaskRun();
    // EndPass only marks the pass as done; it is the following TaskRun that drops the unasked
    // press.
    input.EndPass();
    input.TaskRun();
    EXPECT_FALSE(input.ReleasedKeyPressed(KEY_MOUSE_BUTTON_LEFT));

    // A press consumed before its release is not reported again by the release.
    Key(true, 0x20, KEY_SPACE);
    input.TaskRun();
    // The press is reported while the key is still down, without waiting for the release.
    EXPECT_TRUE(input.ReleasedKeyPressed(KEY_SPACE));
    Key(false, 0x20, KEY_SPACE);
    input.TaskRun();
    EXPECT_FALSE(input.ReleasedKeyPressed(KEY_SPACE));
}

TEST_F(MessageInputTest, BindingFileRoundTrip) {
    input.SetControlVKey(2, KEY_SPACE);
    // A joystick button can be bound, saved and loaded although no joystick is attached.
    input.SetControlVKey(3, KEY_JOY1_BUTTON0 + 1);
    Nuvo::IO::MemoryStream out;
    ASSERT_TRUE(out.Open(Nuvo::IO::MODE_WRITE));
    ASSERT_TRUE(input.SaveControls(out));
    // The copy is declared before the reading stream, so it outlives the stream that is opened on
    // its memory.
    const std::vector<uint8_t> bytes = out.GetBuffer().Vector();
    // Without clearing, the old bindings would satisfy the checks below even if LoadControls read
    // nothing.
    input.ClearControls();
    Nuvo::IO::MemoryStream in;
    ASSERT_TRUE(in.Open(bytes.data(), int64_t(bytes.size()), Nuvo::IO::MODE_READ));
    input.LoadControls(in);
    EXPECT_EQ(input.GetControlVKey(2), KEY_SPACE);
    EXPECT_EQ(input.GetControlVKey(3), KEY_JOY1_BUTTON0 + 1);
}

TEST(KeyNameTableTest, EntriesAreExactFixedWidthBytes) {
    // One row for each code from 0 to 218, 25 bytes wide, which leaves 24 characters for a name
    // and one for its terminator.
    EXPECT_EQ(sizeof(keyNames), 219u * 25u);
    const std::pair<int, const char*> named[] = {{0, "na"},
                                                 {13, "="},
                                                 {14, "Back-Space"},
                                                 {26, "\xDC"},
                                                 {27, "Plus"},
                                                 {39, "\xD6"},
                                                 {40, "\xC4"},
                                                 {41, "^"},
                                                 {51, "Komma"},
                                                 {52, "Punkt"},
                                                 {58, "Caps-Lock"},
                                                 {68, "F10"},
                                                 {83, "Numpad Komma"},
                                                 {84, "na"},
                                                 {86, "Greater"},
                                                 {156, "Numpad Enter"},
                                                 {158, "nax"},
                                                 {159, "na"},
                                                 {160, "naz"},
                                                 {184, "RAlt"},
                                                 {201, "PageUp"},
                                                 {202, "na"},
                                                 {218, "Mouse Middle Button"}};
    for (auto [code, name] : named)
        EXPECT_STREQ(keyNames[code], name) << code;
    // 219 is one past the last row and has to give an empty name instead of a read beyond the
    // table.
    EXPECT_STREQ(KeyName(219), "");
    // The search ignores case: neither "rcontrol" nor "LEFT" needs the table's own spelling.
    EXPECT_EQ(FindKeyCode("rcontrol"), KEY_RCONTROL);
    EXPECT_EQ(FindKeyCode("LEFT"), KEY_LEFT);
    EXPECT_EQ(FindKeyCode("F3"), KEY_F3);
    // "na" fills several rows, such as 0, 84 and 202, so it names no particular key and is
    // answered like an unknown name.
    EXPECT_EQ(FindKeyCode("na"), -1);
    EXPECT_EQ(FindKeyCode("nothing"), -1);
}

} // namespace
