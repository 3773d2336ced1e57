// The device back end over the headless keyboard and mouse (the whole path a scripted key takes)
// and over a fake device set with game controllers: virtual keys and codes per device, names, the
// axis, hat and relative-axis rules, the binding file, and the messages of damaged set-ups.

#include "InputTestSupport.h"

#include "framework/MemoryStream.h"
#include "framework/Win32Window.h"
#include "input/CDXInput.h"
#include "input/KeyNames.h"
#include "platform/InputDeviceBase.h"

#include <cstring>

namespace {

using namespace Strata;
namespace headless = platform::headless;

// ---- A fake device set: controllers whose readings a test sets ----

class FakeDevice : public platform::BasicInputDevice {
  public:
    // values runs parallel to the objects of the base class: the n-th Add creates the entry that
    // ReadObject returns for that object. The reading starts at 0, and a test changes it to
    // simulate input.
    void Add(const platform::InputObject& o, int32_t lo = 0, int32_t hi = 0) {
        AddObject(o, lo, hi);
        values.push_back(0);
    }
    std::vector<uint32_t> values;

  protected:
    uint32_t ReadObject(size_t object) override { return values[object]; }
};

class FakeDevices : public platform::InputDevices {
  public:
    struct Entry {
        platform::InputDeviceInstance instance;
        // A factory rather than a device, since CreateDevice hands ownership away and must build a
        // new one per call.
        std::function<std::unique_ptr<FakeDevice>()> make;
    };
    std::vector<Entry> entries;
    // Plain pointers to devices the caller of CreateDevice owns. They let a test change readings
    // between polls and are valid as long as that owner keeps the device.
    std::vector<FakeDevice*> opened;

    bool Open() override { return true; }
    void Close() override {}
    bool EnumDevices(std::vector<platform::InputDeviceInstance>& out) override {
        out.clear();
        for (const Entry& e : entries)
            out.push_back(e.instance);
        return true;
    }
    std::unique_ptr<platform::InputDevice> CreateDevice(size_t index) override {
        auto d = entries[index].make();
        opened.push_back(d.get());
        return d;
    }
    int KeyboardDelay() override { return 1; }
    int KeyboardSpeed() override { return 31; }
    bool MouseButtonsSwapped() override { return false; }
    uint32_t ScanCodeToVirtualKey(uint32_t scan) override { return platform::UsScanCodeToVirtualKey(scan); }
    bool IsActiveWindow(platform::WindowHandle) override { return true; }
    bool GetCursorPos(platform::WindowHandle, int& x, int& y) override {
        x = y = 0;
        return true;
    }
    uint32_t AsyncMouseButtons() override { return 0; }
    uint32_t JoystickCount() override { return 0; }
    uint32_t JoystickPos(uint32_t, platform::JoystickPosition&) override {
        return platform::JOYERR_UNPLUGGED;
    }
};

// A game pad: X and Y axes 0..65535, a hat, 20 buttons.
std::unique_ptr<FakeDevice> MakePad() {
    auto d = std::make_unique<FakeDevice>();
    using platform::AxisKind;
    // The axes and hat take four bytes apiece at offsets 0, 4 and 8, and the buttons one byte
    // apiece from 12. In values the axes are 0 and 1, the hat is 2 and button n is 3 + n, which
    // the tests below count on.
    d->Add({"X Axis", platform::DIDFT_ABSAXIS, 0, AxisKind::X, false}, 0, 65535);
    d->Add({"Y Axis", platform::DIDFT_ABSAXIS, 4, AxisKind::Y, false}, 0, 65535);
    d->Add({"Hat Switch", platform::DIDFT_POV, 8, AxisKind::None, false});
    for (int i = 0; i < 20; ++i)
        d->Add({"Button " + std::to_string(i), platform::DIDFT_PSHBUTTON, uint32_t(12 + i), AxisKind::None,
                false});
    // Add leaves 0 in the values, which would mean left, up and hat up, so the pad is set to rest
    // before it is handed over.
    d->values[0] = d->values[1] = 32768;
    d->values[2] = platform::POV_CENTERED;
    return d;
}

class DeviceFixture : public inputtest::InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        // The window comes after the base set-up and leaves before the base tear-down. With it the
        // input finds a window service; BareFixture covers the case without.
        window = std::make_unique<Win32Window>();
    }
    void TearDown() override {
        window.reset();
        InputFixture::TearDown();
    }
    // The first poll acquires the devices; states are read from the next one on.
    static void Ticks(XBasicInput& input, int count = 1) {
        for (int i = 0; i < count; ++i)
            input.TaskRun();
    }
    std::unique_ptr<Win32Window> window;
};

// ---- The headless keyboard and mouse ----

class HeadlessDeviceTest : public DeviceFixture {
  protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(input.Initialize(&env()));
        Ticks(input); // acquire
    }
    CDXInput input;
};

TEST_F(HeadlessDeviceTest, ScriptedKeysArriveAsTheirKeyCodes) {
    headless::SetKey(KEY_LEFT, true);
    headless::SetKey(KEY_RCONTROL, true);
    Ticks(input);
    EXPECT_TRUE(input.KeyPressed(KEY_LEFT));
    EXPECT_TRUE(input.KeyPressed(KEY_RCONTROL));
    EXPECT_TRUE(input.CtrlPressed());
    EXPECT_FALSE(input.ShiftPressed());
    const int left = input.MapKeyToVKey(KEY_LEFT);
    EXPECT_TRUE(input.VKeyPressed(left));
    EXPECT_EQ(input.VKeyName(left), "Left");
    EXPECT_EQ(input.FirstPressedVKey(), input.MapKeyToVKey(KEY_RCONTROL)); // 157 comes before 203

    headless::SetKey(KEY_LEFT, false);
    Ticks(input);
    EXPECT_FALSE(input.KeyPressed(KEY_LEFT));
    EXPECT_TRUE(input.KeyReleased(KEY_LEFT));
}

TEST_F(HeadlessDeviceTest, KeyboardKeysTakeTheKeyNameTable) {
    // KeyToVKey gives the key that owns a code. MapKeyToVKey would not do here: for KEY_LBRACKET
    // it answers with the semicolon key, as the next test shows.
    for (int code :
         {KEY_ESCAPE, KEY_LBRACKET, KEY_SEMICOLON, KEY_APOSTROPHE, KEY_NUMPADENTER, KEY_RMENU, KEY_DELETE})
        EXPECT_EQ(input.VKeyName(input.KeyToVKey().at(code)), KeyName(code)) << code;
    EXPECT_EQ(input.VKeyName(input.KeyToVKey().at(KEY_LBRACKET)), "\xDC");
    EXPECT_EQ(input.VKeyName(input.MapKeyToVKey(KEY_WHEEL_UP)), "Mousewheel up");
    EXPECT_EQ(input.VKeyName(input.MapKeyToVKey(KEY_MOUSE_BUTTON_LEFT)), "Button 0");
    // Keys the table does not name keep the device's name.
    int pause = 0;
    // The loop starts at 1 because virtual key 0 stands for no key; if nothing matches, pause
    // stays 0 and the name check fails.
    for (int v = 1; v < input.VKeyCount(); ++v)
        if (input.VKeys()[v].keyCode == 0xC5) pause = v;
    EXPECT_EQ(input.VKeyName(pause), "Pause");
}

TEST_F(HeadlessDeviceTest, TheVirtualKeyTableAddsLayoutKeysAheadOfTheirOwnCodes) {
    // The table from virtual keys to codes follows a German keyboard: on the US layout the key that
    // gives OEM_1 (";", scan 39) also answers to 26 ("\xDC") and is found first for that code.
    EXPECT_EQ(input.MapKeyToVKey(KEY_LBRACKET), input.KeyToVKey().at(KEY_SEMICOLON));
    // Digits and Ctrl find themselves.
    EXPECT_EQ(input.MapKeyToVKey(KEY_1), input.KeyToVKey().at(KEY_1));
    EXPECT_EQ(input.MapKeyToVKey(KEY_LCONTROL), input.KeyToVKey().at(KEY_LCONTROL));
}

TEST_F(HeadlessDeviceTest, NumericPadSevenAlsoAnswersToHomeButPadArrowsDoNot) {
    // home is the Home key's own virtual key and pad7 the pad key that answers to the same code.
    // MapKeyToVKey returns pad7, so KeyPressed(KEY_HOME) has to consider both: the first half
    // holds Home alone, the second pad 7 alone.
    const int pad7 = input.KeyToVKey().at(KEY_NUMPAD7);
    const int home = input.KeyToVKey().at(KEY_HOME);
    EXPECT_EQ(input.MapKeyToVKey(KEY_HOME), pad7);
    headless::SetKey(KEY_HOME, true);
    Ticks(input);
    EXPECT_TRUE(input.VKeyPressed(home));
    EXPECT_TRUE(input.KeyPressed(KEY_HOME));
    headless::SetKey(KEY_HOME, false);
    headless::SetKey(KEY_NUMPAD7, true);
    Ticks(input);
    EXPECT_TRUE(input.KeyPressed(KEY_HOME));

    EXPECT_EQ(input.MapKeyToVKey(KEY_UP), input.KeyToVKey().at(KEY_UP));
    headless::SetKey(KEY_NUMPAD8, true);
    Ticks(input);
    EXPECT_FALSE(input.KeyPressed(KEY_UP));
}

TEST_F(HeadlessDeviceTest, DeleteIsFoundByCodeButKeysAbove211AreNot) {
    headless::SetKey(KEY_DELETE, true);
    Ticks(input);
    EXPECT_TRUE(input.KeyPressed(KEY_DELETE));
    // ReleasedKeyPressed reports a press once: the second call returns false although the key is
    // still down.
    EXPECT_TRUE(input.ReleasedKeyPressed(KEY_DELETE));
    EXPECT_FALSE(input.ReleasedKeyPressed(KEY_DELETE));

    // The code clashes with a joystick code, so the key is found by walking the table and can be
    // read by virtual key, not by code.
    headless::SetKey(0xDB, true); // left Windows key
    Ticks(input);
    int winKey = 0;
    for (int v = 1; v < input.VKeyCount(); ++v)
        if (input.VKeys()[v].keyCode == 0xDB) winKey = v;
    ASSERT_NE(winKey, 0);
    EXPECT_TRUE(input.VKeyPressed(winKey));
    EXPECT_FALSE(input.KeyPressed(0xDB)); // 219 is the first joystick's left
    // Keys without a key code of their own add nothing under code 0.
    EXPECT_EQ(input.ExtraKeyToVKey().count(0), 0u);
}

TEST_F(HeadlessDeviceTest, MouseMovementButtonsAndCursor) {
    headless::SetMouse(100, 50);
    Ticks(input);
    EXPECT_TRUE(input.KeyPressed(KEY_MOUSE_RIGHT));
    EXPECT_TRUE(input.KeyPressed(KEY_MOUSE_DOWN));
    EXPECT_FALSE(input.KeyPressed(KEY_MOUSE_LEFT));
    EXPECT_EQ(input.MouseX(), 100);
    EXPECT_EQ(input.MouseY(), 50);
    // No movement releases both keys of each axis; a small movement stays in the dead zone.
    Ticks(input);
    EXPECT_FALSE(input.KeyPressed(KEY_MOUSE_RIGHT));
    // From 100 to 97 is a step of 3, inside the dead zone; from 97 to 80 is 17 and counts.
    headless::SetMouse(97, 50);
    Ticks(input);
    EXPECT_FALSE(input.KeyPressed(KEY_MOUSE_LEFT));
    headless::SetMouse(80, 50);
    Ticks(input);
    EXPECT_TRUE(input.KeyPressed(KEY_MOUSE_LEFT));

    headless::SetMouseButton(1, true);
    Ticks(input);
    // Buttons are bits: button 1 alone sets bit 1, which is 2.
    EXPECT_EQ(input.MouseButtons(), 2);
}

TEST_F(HeadlessDeviceTest, EveryPollSendsTheCursorEvent) {
    inputtest::EventLog log;
    input.AddListener(&log);
    headless::SetMouse(3, 4);
    Ticks(input);
    ASSERT_GE(log.Count(IE_MOUSE), 1);
    // x goes into the upper 16 bits and y into the lower: 3 * 65536 + 4 = 196612.
    EXPECT_EQ(log.events.front().value, 3 * 65536 + 4);
    input.RemoveListener(&log);
}

TEST_F(HeadlessDeviceTest, ScriptedMessagesReachTheWindowProcedure) {
    inputtest::EventLog log;
    input.AddListener(&log);
    // The sink stands in for the window procedure: messages made by SetKey and TurnWheel go
    // straight into the subclass chain. No Ticks call follows, because these events come from
    // messages and not from the poll.
    headless::SetMessageSink([&](uint32_t m, platform::WParam w, platform::LParam l) {
        window->GetSubclassManager().Dispatch(nullptr, m, w, l);
    });
    headless::SetKey(KEY_F3, true);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back().type, IE_WINKEY_DOWN);
    EXPECT_EQ(log.events.back().value, static_cast<int>(platform::VK_F3));
    headless::TurnWheel(1);
    EXPECT_EQ(log.events.back().type, IE_WHEEL_UP);
    input.RemoveListener(&log);
}

TEST_F(HeadlessDeviceTest, DeactivationReleasesTheDevicesUntilActivation) {
    headless::SetKey(KEY_SPACE, true);
    Ticks(input);
    ASSERT_TRUE(input.KeyPressed(KEY_SPACE));
    // A key let go while the input is inactive goes unnoticed, so KEY_SPACE still counts as held.
    // One poll after activation is enough to read the real state.
    window->GetSubclassManager().Dispatch(nullptr, platform::WM_ACTIVATE, platform::WA_INACTIVE, 0);
    EXPECT_FALSE(input.IsActive());
    headless::SetKey(KEY_SPACE, false);
    Ticks(input, 3); // not acquired and inactive: the key keeps its state
    EXPECT_TRUE(input.KeyPressed(KEY_SPACE));
    window->GetSubclassManager().Dispatch(nullptr, platform::WM_ACTIVATE, platform::WA_ACTIVE, 0);
    Ticks(input);
    EXPECT_FALSE(input.KeyPressed(KEY_SPACE));
}

TEST_F(HeadlessDeviceTest, BindingFileRoundTripAndLayout) {
    const int left = input.MapKeyToVKey(KEY_LEFT);
    const int fire = input.MapKeyToVKey(KEY_MOUSE_BUTTON_LEFT);
    input.SetControlVKey(0, left);
    input.SetControlVKey(4, fire);
    input.SetControlVKey(7, 100000); // not a virtual key: not written

    Nuvo::IO::MemoryStream out;
    ASSERT_TRUE(out.Open(Nuvo::IO::MODE_WRITE));
    ASSERT_TRUE(input.SaveControls(out));
    const std::vector<uint8_t> bytes = out.GetBuffer().Vector();

    // count 2; control 0, "Keyboard", Left's place among the keyboard's keys; control 4, "Mouse", 3.
    auto i32 = [&](size_t at) {
        // Reads a little-endian 32-bit value. The top byte is cast to unsigned first, because a
        // byte of 0x80 or more shifted left by 24 would not fit an int.
        return int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24);
    };
    // An entry is three 32-bit values (control, name length, index in the device) plus the name
    // without a terminator. That makes 4 + 20 + 17 = 41 bytes, with the second entry starting at
    // 24.
    ASSERT_EQ(bytes.size(), 4u + (12 + 8) + (12 + 5));
    EXPECT_EQ(i32(0), 2);
    EXPECT_EQ(i32(4), 0);
    EXPECT_EQ(i32(8), 8);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 20), "Keyboard");
    EXPECT_EQ(i32(20), input.VKeys()[left].controlIndex);
    EXPECT_EQ(i32(24), 4);
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 37), "Mouse");
    EXPECT_EQ(i32(37), 3);

    input.ClearControls();
    // Control 9 is missing from the file, so after loading it must read 0: a load replaces the
    // bindings instead of adding to them.
    input.SetControlVKey(9, 5); // replaced by the load
    Nuvo::IO::MemoryStream in;
    ASSERT_TRUE(in.Open(bytes.data(), int64_t(bytes.size()), Nuvo::IO::MODE_READ));
    input.LoadControls(in);
    EXPECT_EQ(input.GetControlVKey(0), left);
    EXPECT_EQ(input.GetControlVKey(4), fire);
    EXPECT_EQ(input.GetControlVKey(9), 0);

    Nuvo::IO::MemoryStream closed;
    EXPECT_FALSE(input.SaveControls(closed));
}

TEST_F(HeadlessDeviceTest, DamagedBindingFilesLoadWhatIsSound) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int boundControl; // -1: nothing bound
    };
    // le writes a value in the file's byte order and cat joins the pieces, so a case reads like
    // the file layout: count, control, name length, name, index.
    auto le = [](int32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                                    uint8_t(uint32_t(v) >> 24)};
    };
    auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<uint8_t> mouse = {'M', 'o', 'u', 's', 'e'};
    // With a count of 1 << 30 the load has to stop where the data ends and keep the entry it has
    // read; a name length of 0x7FFFFFF0 or -5 must not be used as a size. The last case binds
    // control 3 and breaks off inside the entry for control 4.
    const Case cases[] = {
        {"empty", {}, -1},
        {"huge count, one entry", cat({le(1 << 30), le(3), le(5), mouse, le(3)}), 3},
        {"name longer than the file", cat({le(1), le(3), le(0x7FFFFFF0), mouse}), -1},
        {"negative name length", cat({le(1), le(3), le(-5), mouse, le(3)}), -1},
        {"negative control index", cat({le(1), le(3), le(5), mouse, le(-1)}), -1},
        {"index beyond the device", cat({le(1), le(3), le(5), mouse, le(999)}), -1},
        {"unknown device", cat({le(1), le(3), le(3), {'P', 'a', 'd'}, le(0)}), -1},
        {"truncated entry", cat({le(2), le(3), le(5), mouse, le(3), le(4), le(5)}), 3},
    };
    for (const Case& c : cases) {
        // Cleared so that a binding from an earlier case cannot pass for one of this case.
        input.ClearControls();
        Nuvo::IO::MemoryStream in;
        ASSERT_TRUE(in.Open(c.bytes.data(), int64_t(c.bytes.size()), Nuvo::IO::MODE_READ));
        input.LoadControls(in);
        if (c.boundControl < 0)
            EXPECT_EQ(input.GetControlVKey(3), 0) << c.what;
        else
            EXPECT_EQ(input.GetControlVKey(c.boundControl), input.MapKeyToVKey(KEY_MOUSE_BUTTON_LEFT))
                << c.what;
        EXPECT_EQ(input.GetControlVKey(4), 0) << c.what;
    }
}

TEST_F(DeviceFixture, InitializeTwiceIsRefusedAndReleaseUnsubclasses) {
    CDXInput input;
    ASSERT_TRUE(input.Initialize(&env()));
    EXPECT_TRUE(window->GetSubclassManager().HasHandler(XBasicInput::kSubclassName));
    // The refused second call must not disturb the running service; Release still succeeds
    // afterwards and takes the subclass handler off the window.
    EXPECT_FALSE(input.Initialize(&env()));
    EXPECT_TRUE(input.Release());
    EXPECT_FALSE(input.IsInitialized());
    EXPECT_FALSE(window->GetSubclassManager().HasHandler(XBasicInput::kSubclassName));
    EXPECT_FALSE(input.KeyPressed(KEY_LEFT));
    EXPECT_TRUE(capture.Contains("DXInput Release done"));
}

TEST_F(DeviceFixture, WithoutActivationMessagesThePollFollowsTheActiveWindow) {
    // Nothing dispatches the window's messages here, as when the window procedure is not chained.
    headless::SetActive(false);
    CDXInput input;
    ASSERT_TRUE(input.Initialize(&env()));
    EXPECT_FALSE(input.IsActive());
    headless::SetKey(KEY_SPACE, true);
    Ticks(input, 3);
    EXPECT_FALSE(input.KeyPressed(KEY_SPACE)); // inactive: never acquired
    headless::SetActive(true);
    // A single poll notices the active window, acquires the devices and reads the key.
    Ticks(input);
    EXPECT_TRUE(input.IsActive());
    EXPECT_TRUE(input.KeyPressed(KEY_SPACE));
    headless::SetActive(false);
    headless::SetKey(KEY_SPACE, false);
    Ticks(input);
    EXPECT_FALSE(input.IsActive());
    EXPECT_TRUE(input.KeyPressed(KEY_SPACE)); // released devices keep their keys' states
}

using BareFixture = inputtest::InputFixture;

TEST_F(BareFixture, WithoutAWindowServiceTheServiceStillStarts) {
    CDXInput input;
    // A missing window service is logged as an error, yet Initialize still returns true.
    EXPECT_TRUE(input.Initialize(&env()));
    EXPECT_TRUE(capture.Contains("[Error]No Window service found in environment"));
}

// ---- Game controllers through the fake device set ----

class ControllerTest : public DeviceFixture {
  protected:
    void AddPad(const char* name) {
        // Pads have to be added before Start, which makes the input list and open them. The order
        // of the calls decides which pad is the first and which the second joystick.
        devices.entries.push_back({{name, platform::DI8DEVTYPE_GAMEPAD, false}, [] { return MakePad(); }});
    }
    void Start() {
        ASSERT_TRUE(input.Initialize(&env()));
        Ticks(input);
    }
    FakeDevice& Pad(size_t i) { return *devices.opened[i]; }

    // devices is declared before input, which is built on it, so it is constructed first and
    // destroyed last.
    FakeDevices devices;
    CDXInput input{devices};
};

TEST_F(ControllerTest, AnAxisHoldsItsLowKeyBelowCentreMinusThreshold) {
    AddPad("Pad");
    Start();
    struct Case {
        uint32_t value;
        // The limits fit a centre of 32767 (half of 65535, rounded down) and a threshold of 16000,
        // both compared strictly: 32767 - 16000 = 16767 is still free and 16766 holds the low key,
        // just as 48767 is free and 48768 holds the high one.
        bool low, high;
    } cases[] = {{0, true, false},      {16766, true, false}, {16767, false, false}, {32768, false, false},
                 {48767, false, false}, {48768, false, true}, {65535, false, true}};
    for (const Case& c : cases) {
        Pad(0).values[0] = c.value;
        Ticks(input);
        EXPECT_EQ(input.KeyPressed(KEY_JOY1_LEFT), c.low) << c.value;
        EXPECT_EQ(input.KeyPressed(KEY_JOY1_RIGHT), c.high) << c.value;
    }
    EXPECT_EQ(input.AnalogControlValue(0), 65535);
    EXPECT_EQ(input.AnalogControlName(0), "X Axis");
    EXPECT_EQ(input.AnalogControlName(5), "Invalid Index");
}

TEST_F(ControllerTest, AHatHoldsOneOrTwoDirections) {
    AddPad("Pad");
    Start();
    const int first = input.DeviceControls()[2].firstVKey; // the hat follows the pad's two axes
    ASSERT_EQ(input.VKeyName(first), "Hat Switch left");
    struct Case {
        uint32_t value;
        // Values are hundredths of a degree clockwise from up, so 4500 is up and right together
        // and 22500 is down and left. The hat's four virtual keys follow one another from first in
        // the order left, right, up, down.
        bool left, right, up, down;
    } cases[] = {{0, false, false, true, false},
                 {4500, false, true, true, false},
                 {9000, false, true, false, false},
                 {13500, false, true, false, true},
                 {22500, true, false, false, true},
                 {31500, true, false, true, false},
                 {platform::POV_CENTERED, false, false, false, false}};
    for (const Case& c : cases) {
        Pad(0).values[2] = c.value;
        Ticks(input);
        EXPECT_EQ(input.VKeyPressed(first), c.left) << c.value;
        EXPECT_EQ(input.VKeyPressed(first + 1), c.right) << c.value;
        EXPECT_EQ(input.VKeyPressed(first + 2), c.up) << c.value;
        EXPECT_EQ(input.VKeyPressed(first + 3), c.down) << c.value;
    }
}

TEST_F(ControllerTest, TwoPadsGetCodesAndAThirdOnlyVirtualKeys) {
    AddPad("Pad A");
    AddPad("Pad B");
    AddPad("Pad C");
    Start();
    EXPECT_TRUE(capture.Contains("Unknown Device Type found"));
    // Buttons 0-15 of the first two pads have codes; 16 and up do not.
    Pad(0).values[3 + 15] = 0x80;
    // 0x80 is the high bit, which DirectInput uses to report a pressed button.
    Pad(1).values[3 + 0] = 0x80;
    Pad(1).values[1] = 0; // second pad's Y axis up
    Pad(2).values[3 + 0] = 0x80;
    Ticks(input);
    EXPECT_TRUE(input.KeyPressed(KEY_JOY1_BUTTON0 + 15));
    EXPECT_TRUE(input.KeyPressed(KEY_JOY2_BUTTON0));
    EXPECT_TRUE(input.KeyPressed(KEY_JOY2_UP));
    EXPECT_EQ(input.KeyToVKey().count(KEY_JOY1_BUTTON0 + 16), 0u);
    // The third pad's button is a virtual key without a code.
    const int thirdButton = input.Devices()[2].controls[3].firstVKey;
    // controls[3] is the pad's button 0, after two axes and a hat. Its keyCode of 0 means it can
    // be read by virtual key but not asked for by code.
    EXPECT_TRUE(input.VKeyPressed(thirdButton));
    EXPECT_EQ(input.VKeys()[thirdButton].keyCode, 0);
    EXPECT_EQ(input.DeviceName(2), "Pad C");
    EXPECT_EQ(input.VKeyDeviceIndex(thirdButton), 2);
}

TEST_F(ControllerTest, UnsupportedObjectsGetAFormatButNoVirtualKeys) {
    devices.entries.push_back(
        {{"Toggles", platform::DI8DEVTYPE_JOYSTICK, false}, [] {
             auto d = std::make_unique<FakeDevice>();
             // The toggles sit at offsets 0 and 4, which gives the 8 bytes in the data format
             // message; the (8) in the other message is the control type.
             d->Add({"Toggle 0", platform::DIDFT_TGLBUTTON, 0, platform::AxisKind::None, false});
             d->Add({"Toggle 1", platform::DIDFT_TGLBUTTON, 4, platform::AxisKind::None, false});
             return d;
         }});
    Start();
    EXPECT_TRUE(capture.Contains("Unsupported control type found (8)"));
    EXPECT_TRUE(capture.Contains("SetDataFormat succeeded (8 Bytes allocated)"));
    // Both objects stay in the control list although they yield no virtual keys, so control
    // indexes keep matching the device's objects.
    EXPECT_EQ(input.Devices()[0].controls.size(), 2u);
    EXPECT_EQ(input.VKeyCount(), 3); // "No Key" and the two wheel keys
    EXPECT_EQ(input.DeviceEffectAxes(0), 0);
    EXPECT_TRUE(capture.Contains("Accessing device with no effect available"));
    EXPECT_FALSE(input.SetDeviceForce(5, 0, 10));
    EXPECT_TRUE(capture.Contains("Device index out of bounds"));
}

TEST_F(ControllerTest, ABindingToAPadButtonSurvivesTheFile) {
    AddPad("Pad A");
    Start();
    const int button = input.MapKeyToVKey(KEY_JOY1_BUTTON0 + 2);
    // The file names the device and the control's index, not the virtual key's number, so the
    // binding leads back to this button as long as a pad with the same name is there.
    input.SetControlVKey(1, button);
    Nuvo::IO::MemoryStream out;
    ASSERT_TRUE(out.Open(Nuvo::IO::MODE_WRITE));
    input.SaveControls(out);
    const std::vector<uint8_t> bytes = out.GetBuffer().Vector();
    input.ClearControls();
    Nuvo::IO::MemoryStream in;
    ASSERT_TRUE(in.Open(bytes.data(), int64_t(bytes.size()), Nuvo::IO::MODE_READ));
    input.LoadControls(in);
    EXPECT_EQ(input.GetControlVKey(1), button);
}

} // namespace
