/*
 * Turns pad buttons and axes into English names and back. Both directions share two tables indexed
 * by enum value, so the tables must keep the order of PadButton and PadAxis.
 */
#include "platform/Gamepad.h"

#include <cctype>

namespace platform {

namespace {
const char* const kButtonNames[kPadButtonCount] = {
    "South",       "East",        "West",  "North",   "Left Shoulder", "Right Shoulder", "Back",       "Start",
    "Left Stick", "Right Stick", "Guide", "D-Pad Up", "D-Pad Down",   "D-Pad Left",     "D-Pad Right",
};
const char* const kAxisNames[kPadAxisCount] = {"Left X",  "Left Y",       "Right X",
                                               "Right Y", "Left Trigger", "Right Trigger"};

// Reduces a name to its comparison form: "D-Pad Left" and "dpad left" both become "dpadleft".
std::string Squeeze(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

const char* PadButtonName(PadButton button) {
    const int i = static_cast<int>(button);
    // Values outside the table, Count included, give an empty string, never null.
    return i >= 0 && i < kPadButtonCount ? kButtonNames[i] : "";
}

const char* PadAxisName(PadAxis axis) {
    const int i = static_cast<int>(axis);
    return i >= 0 && i < kPadAxisCount ? kAxisNames[i] : "";
}

bool FindPadButton(const std::string& name, PadButton& button) {
    // A name of only spaces and dashes squeezes to nothing and matches no button; without a match,
    // the caller's value stays unchanged.
    const std::string wanted = Squeeze(name);
    for (int i = 0; i < kPadButtonCount; ++i)
        if (!wanted.empty() && Squeeze(kButtonNames[i]) == wanted) {
            button = static_cast<PadButton>(i);
            return true;
        }
    return false;
}

bool FindPadAxis(const std::string& name, PadAxis& axis) {
    const std::string wanted = Squeeze(name);
    for (int i = 0; i < kPadAxisCount; ++i)
        if (!wanted.empty() && Squeeze(kAxisNames[i]) == wanted) {
            axis = static_cast<PadAxis>(i);
            return true;
        }
    return false;
}

} // namespace platform
