#pragma once
// The input service over the platform's input devices (DirectInput's model): every attached
// keyboard, mouse and game controller is enumerated once at Initialize; each key or button becomes
// one virtual key, each axis two, each hat four. Keyboard keys, the mouse and the first two game
// controllers also answer to key codes.

#include "input/XBasicInput.h"

namespace Strata {

class CDXInput : public XBasicInput {
  public:
    CDXInput();
    // Reads the given device set instead of the platform's (tools and tests).
    explicit CDXInput(platform::InputDevices& devices);
    ~CDXInput() override;

    bool Initialize(Nuvo::IEnvironment* environment) override;
    bool Release() override;
    void Poll() override;
    platform::LResult WindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) override;

    bool DeviceHasEffect(int device) override;
    int DeviceEffectAxes(int device) override;
    bool SetDeviceForce(int device, int axis, int force) override;
    bool Rumble(int strength, int milliseconds) override;

  protected:
    // Acquires every device (and restarts its effect) when active, releases them otherwise.
    void ActivationChanged() override;

  private:
    void EnumerateDevice(size_t index, const platform::InputDeviceInstance& instance);
    void EnumerateObject(const platform::InputObject& object, size_t objectIndex);
    void SetDataFormat(tDevice& device);
    void CreateFFEffect(tDevice& device);
    void CreateVirtualKeys();
    void PollDevice(tDevice& device);
    static int VKeysFor(const tDeviceControl& control);

    platform::InputDevices* source = nullptr;
    platform::InputDevices* directInput = nullptr;
    int enumDevice = 0;
    int controllerCount = 0;
    uint32_t enumDeviceType = 0;
};

} // namespace Strata
