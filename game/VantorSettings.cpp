// The player's settings and pad bindings, kept in the settings file beside the key bindings.
// Settings.* keys are read before the window opens (scale and full screen apply to it) and written
// back at exit; keys the program does not know stay in the file, since the whole registry is
// written back. Pad bindings are stored as key codes, which mean the same pad button on every run
// whatever else is plugged in.

#include "game/Vantor.h"

#include "framework/Debug.h"
#include "framework/Registry.h"
#include "framework/UserFiles.h"
#include "input/KeyCodes.h"
#include "input/XBasicInput.h"
#include "platform/Gamepad.h"

#include <algorithm>
#include <cstdlib>

using platform::PadButton;

namespace {

constexpr int PadKey(PadButton b) {
    return Strata::KEY_JOY1_BUTTON0 + static_cast<int>(b);
}

bool IsPadKey(int code) {
    return code >= Strata::KEY_JOY1_LEFT && code <= Strata::KEY_JOY2_BUTTON0 + 31;
}

// A whole number from first to last character, or false.
bool ReadWholeNumber(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || v < -1000000 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

// A setting from `file`: the default when absent, the default with a warning when not a number,
// the nearest bound with a warning when out of range.
int ReadSetting(const Nuvo::LocalRegistry& file, const char* key, int fallback, int low, int high) {
    const std::string text = file.GetString(key);
    if (text.empty()) return fallback;
    int value = 0;
    if (!ReadWholeNumber(text, value)) {
        Warning("CVantor: %s = %s is no number; using %d", key, text.c_str(), fallback);
        return fallback;
    }
    if (value < low || value > high) {
        const int kept = std::clamp(value, low, high);
        Warning("CVantor: %s = %d lies outside %d to %d; using %d", key, value, low, high, kept);
        return kept;
    }
    return value;
}

// The virtual key a key code stands for, without the input service's report when there is none
// (a backend without pads has no pad keys).
int QuietVKey(Strata::XBasicInput& in, int code) {
    auto it = in.KeyToVKey().find(code);
    return it != in.KeyToVKey().end() ? it->second : 0;
}

int KeyCodeOf(Strata::XBasicInput& in, int vkey) {
    return vkey > 0 && vkey < static_cast<int>(in.VKeys().size()) ? in.VKeys()[vkey].keyCode : 0;
}

bool IsPadVKey(Strata::XBasicInput& in, int vkey) {
    if (vkey <= 0 || vkey >= static_cast<int>(in.VKeys().size())) return false;
    const int control = in.VKeys()[vkey].deviceControl;
    if (control < 0 || control >= static_cast<int>(in.DeviceControls().size())) return false;
    return (in.DeviceControls()[control].classFlags & (Strata::CLASS_CONTROLLER1 | Strata::CLASS_CONTROLLER2)) != 0;
}

} // namespace

const char* const CVantor::kPadActionKeys[kActionCount] = {
    "Pad.Left",    "Pad.Right",   "Pad.Up",      "Pad.Down",       "Pad.Fire",
    "Pad.Weapon1", "Pad.Weapon2", "Pad.Weapon3", "Pad.PrevWeapon", "Pad.NextWeapon",
};

// D-pad moves, the south button fires, west / north / east choose weapons 1 / 2 / 3 and the
// shoulders step through them.
const int CVantor::kPadDefaultKeys[kActionCount] = {
    PadKey(PadButton::DpadLeft), PadKey(PadButton::DpadRight),    PadKey(PadButton::DpadUp),
    PadKey(PadButton::DpadDown), PadKey(PadButton::South),        PadKey(PadButton::West),
    PadKey(PadButton::North),    PadKey(PadButton::East),         PadKey(PadButton::LeftShoulder),
    PadKey(PadButton::RightShoulder),
};

std::string CVantor::SettingsPath() {
    return Nuvo::SettingsFilePath(kSettingsFile);
}

void CVantor::ReadPlayerSettings() {
    Nuvo::LocalRegistry file;
    file.LoadText(SettingsPath());
    PlayerSettings s;
    s.musicVolume = ReadSetting(file, "Settings.MusicVolume", s.musicVolume, 0, 100);
    s.effectsVolume = ReadSetting(file, "Settings.EffectsVolume", s.effectsVolume, 0, 100);
    s.windowScale = ReadSetting(file, "Settings.WindowScale", s.windowScale, 1, 6);
    s.fullScreen = ReadSetting(file, "Settings.FullScreen", 0, 0, 1) != 0;
    playerSettings = s;
}

void CVantor::StorePlayerSettings() {
    // The window size the menu keys chose last is the one the next start opens.
    const int width = displaySettings.GetInt("windowed_resx");
    const int height = displaySettings.GetInt("windowed_resy");
    if (width % kPageWidth == 0 && width / kPageWidth >= 1 && width / kPageWidth <= 6 &&
        height * kPageWidth == width * kPageHeight)
        playerSettings.windowScale = width / kPageWidth;
    SetInt("Settings.MusicVolume", playerSettings.musicVolume);
    SetInt("Settings.EffectsVolume", playerSettings.effectsVolume);
    SetInt("Settings.WindowScale", playerSettings.windowScale);
    SetInt("Settings.FullScreen", playerSettings.fullScreen ? 1 : 0);
}

void CVantor::LoadPadBindings(bool fromSettings) {
    Strata::XBasicInput* in = GetInput();
    if (in == nullptr) return;
    for (int action = 0; action < kActionCount; ++action) {
        const std::string text = fromSettings ? GetString(kPadActionKeys[action]) : std::string();
        int code = kPadDefaultKeys[action];
        if (!text.empty()) {
            int stored = 0;
            if (ReadWholeNumber(text, stored) && IsPadKey(stored))
                code = stored;
            else
                Warning("CVantor: %s = %s is no pad key; using the default", kPadActionKeys[action], text.c_str());
        }
        in->RemoveControl(kPadControlBase + action);
        if (const int vkey = QuietVKey(*in, code)) in->SetControlVKey(kPadControlBase + action, vkey);
    }
    // Back on either pad acts as Escape everywhere (Start pauses: the play state reads it itself).
    for (int code : {PadKey(PadButton::Back), Strata::KEY_JOY2_BUTTON0 + static_cast<int>(PadButton::Back)})
        if (const int vkey = QuietVKey(*in, code)) in->AddKeyCodeAlias(Strata::KEY_ESCAPE, vkey);
}

void CVantor::StorePadBindings() {
    Strata::XBasicInput* in = GetInput();
    if (in == nullptr) return;
    // Without pad keys (a backend without pads) the stored bindings stay as they were.
    for (int action = 0; action < kActionCount; ++action) {
        const int code = KeyCodeOf(*in, in->GetControlVKey(kPadControlBase + action));
        if (IsPadKey(code)) SetInt(kPadActionKeys[action], code);
    }
}

int CVantor::PadVKey(int action) {
    if (input == nullptr || action < 0 || action >= kActionCount) return 0;
    return input->GetControlVKey(kPadControlBase + action);
}

std::string CVantor::PadKeyText(int code) {
    static const char* const kButtons[platform::kPadButtonCount] = {
        "A", "B", "X", "Y", "LB", "RB", "BACK", "START", "LS", "RS", "GUIDE", "D-UP", "D-DOWN", "D-LEFT", "D-RIGHT"};
    static const char* const kStick[4] = {"STICK L", "STICK R", "STICK U", "STICK D"};
    if (!IsPadKey(code)) return std::string();
    const bool second = code >= Strata::KEY_JOY2_LEFT;
    const int n = code - (second ? Strata::KEY_JOY2_LEFT : Strata::KEY_JOY1_LEFT);
    std::string text = second ? "2 " : "";
    const int button = n - 4;
    if (n < 4)
        text.append(kStick[n]);
    else if (button < platform::kPadButtonCount)
        text.append(kButtons[button]);
    else
        text.append("B").append(std::to_string(button));
    return text;
}

bool CVantor::BindPressedKey(int action, int vkey) {
    if (input == nullptr || action < 0 || action >= kActionCount || vkey <= 0) return false;
    int control = action;
    if (IsPadVKey(*input, vkey)) {
        if (!IsPadKey(KeyCodeOf(*input, vkey))) return false; // could not be stored
        control = kPadControlBase + action;
    }
    input->RemoveControl(control);
    input->SetControlVKey(control, vkey);
    return true;
}

bool CVantor::PadStickHeld(int control, bool pressedOnce) {
    if (input == nullptr || control < Vantor::CONTROL_LEFT || control > Vantor::CONTROL_DOWN) return false;
    bool any = false;
    for (int first : {static_cast<int>(Strata::KEY_JOY1_LEFT), static_cast<int>(Strata::KEY_JOY2_LEFT)}) {
        const int code = first + control; // left, right, up, down in the order of the actions
        if (pressedOnce ? input->ReleasedKeyPressed(code) : input->KeyPressed(code)) any = true;
    }
    return any;
}

void CVantor::RumblePads(int strength, int milliseconds) {
    if (input != nullptr) input->Rumble(strength, milliseconds);
}
