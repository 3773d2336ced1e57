#pragma once
// The input service over window messages: the keyboard from key messages, the mouse from the
// cursor and the physical button state, and up to two joysticks through the platform's multimedia
// joystick calls. It has a fixed table of 293 virtual keys whose index equals the key code, named
// from the key-name table.

#include "input/XBasicInput.h"

namespace Strata {

class CWinInput : public XBasicInput {
  public:
    CWinInput();
    ~CWinInput() override;

    bool Initialize(Nuvo::IEnvironment* environment) override;
    bool Release() override;
    void Poll() override;
    platform::LResult WindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) override;

  private:
    int AddControl(int device, int code, const std::string& name);

    platform::InputDevices* joystickApi = nullptr; // stands in for "winmm.dll"
    int lastCursorX = 0;
    int lastCursorY = 0;
    int lastDeltaX = 0;
    int lastDeltaY = 0;
};

} // namespace Strata
