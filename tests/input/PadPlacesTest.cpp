// The SDL backend's pad places with SDL's virtual joystick: a pad plugged in after the input
// service started is read under the first pad's key codes, pulled out it releases everything,
// plugged in again it works as before, and rumble reaches it. The virtual-key table does not
// change with the pads.

#include "InputTestSupport.h"

#include "framework/Win32Window.h"
#include "input/CDXInput.h"
#include "platform/Gamepad.h"

namespace platform {
InputDevices& SdlInputDevicesInstance();
}

namespace {

using namespace Strata;
using platform::PadAxis;
using platform::PadButton;

// The SDL devices, with this test's window counted as active (there is no screen to focus).
class ActiveSdlDevices : public platform::InputDevices {
  public:
    platform::InputDevices& sdl = platform::SdlInputDevicesInstance();
    bool Open() override { return sdl.Open(); }
    void Close() override { sdl.Close(); }
    bool EnumDevices(std::vector<platform::InputDeviceInstance>& d) override { return sdl.EnumDevices(d); }
    std::unique_ptr<platform::InputDevice> CreateDevice(size_t i) override { return sdl.CreateDevice(i); }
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
    uint32_t JoystickPos(uint32_t, platform::JoystickPosition&) override { return platform::JOYERR_UNPLUGGED; }
};

class PadPlaces : public inputtest::InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        platform::SelectBackend(platform::Backend::Sdl2);
        window = std::make_unique<Win32Window>();
        ASSERT_TRUE(input.Initialize(&env()));
        // No screen gives the window the focus: it is activated as the system would.
        window->GetSubclassManager().Dispatch(nullptr, platform::WM_ACTIVATE, platform::WA_ACTIVE, 0);
        Ticks(); // acquire
    }
    void TearDown() override {
        if (platform::VirtualPadPlugged()) platform::UnplugVirtualPad();
        input.Release();
        window.reset();
        InputFixture::TearDown();
    }
    void Ticks(int count = 2) {
        for (int i = 0; i < count; ++i)
            input.TaskRun();
    }
    int Button(PadButton b) const { return KEY_JOY1_BUTTON0 + static_cast<int>(b); }

    std::unique_ptr<Win32Window> window;
    ActiveSdlDevices devices;
    CDXInput input{devices};
};

} // namespace

TEST_F(PadPlaces, APadComesAndGoesUnderTheSameKeyCodes) {
    const int vkeys = input.VKeyCount();
    // The places are there before any pad: the first pad's codes have virtual keys already.
    ASSERT_NE(input.KeyToVKey().count(Button(PadButton::South)), 0u);
    ASSERT_NE(input.KeyToVKey().count(KEY_JOY2_LEFT), 0u);
    EXPECT_EQ(input.VKeyName(input.KeyToVKey().at(Button(PadButton::Start))), "Pad Start");

    std::string error;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(platform::PlugVirtualPad(error)) << error;
        ASSERT_TRUE(platform::SetVirtualPadButton(PadButton::South, true));
        ASSERT_TRUE(platform::SetVirtualPadButton(PadButton::DpadLeft, true));
        ASSERT_TRUE(platform::SetVirtualPadAxis(PadAxis::LeftY, 32767));
        ASSERT_TRUE(platform::SetVirtualPadAxis(PadAxis::RightTrigger, 0));
        Ticks();
        EXPECT_TRUE(input.KeyPressed(Button(PadButton::South))) << round;
        EXPECT_TRUE(input.KeyPressed(Button(PadButton::DpadLeft))) << round;
        EXPECT_TRUE(input.KeyPressed(KEY_JOY1_DOWN)) << round;
        EXPECT_FALSE(input.KeyPressed(KEY_JOY1_UP)) << round;
        EXPECT_FALSE(input.KeyPressed(Button(PadButton::East))) << round;
        EXPECT_FALSE(input.KeyPressed(KEY_JOY2_BUTTON0)) << round; // the second place stays empty
        // A trigger at rest holds neither of its keys.
        const int trigger = input.DeviceControls()[input.VKeys()[input.KeyToVKey().at(Button(PadButton::South))]
                                                       .deviceControl]
                                .firstVKey -
                            2;
        EXPECT_FALSE(input.VKeyPressed(trigger)) << input.VKeyName(trigger);
        EXPECT_FALSE(input.VKeyPressed(trigger + 1)) << input.VKeyName(trigger + 1);

        // Pulled out while held: everything lets go.
        ASSERT_TRUE(platform::UnplugVirtualPad());
        Ticks();
        EXPECT_FALSE(input.KeyPressed(Button(PadButton::South))) << round;
        EXPECT_FALSE(input.KeyPressed(KEY_JOY1_DOWN)) << round;
        EXPECT_EQ(input.VKeyCount(), vkeys);
    }
}

TEST_F(PadPlaces, RumbleReachesAPadThatHasIt) {
    EXPECT_FALSE(input.Rumble(50, 100)); // no pad yet
    std::string error;
    ASSERT_TRUE(platform::PlugVirtualPad(error)) << error;
    Ticks();
    EXPECT_TRUE(input.Rumble(80, 200));
    EXPECT_EQ(platform::VirtualPadRumbles(), 1);
}

TEST_F(PadPlaces, TheHeadlessBackendHasNoVirtualPad) {
    platform::SelectBackend(platform::Backend::Headless);
    std::string error;
    EXPECT_FALSE(platform::PlugVirtualPad(error));
    EXPECT_NE(error.find("headless"), std::string::npos);
    platform::SelectBackend(platform::Backend::Sdl2);
}
