#pragma once
// The key-name table: display names of key codes 0 to 218, fixed-width entries of 24 single-byte
// (Windows-1252) characters plus a terminating zero.

#include "input/KeyCodes.h"

#include <string>

namespace Strata {

constexpr int KEY_NAME_COUNT = 219;
constexpr int KEY_NAME_WIDTH = 24;

extern const char keyNames[KEY_NAME_COUNT][KEY_NAME_WIDTH + 1];

// The table's name of a key code; "" outside 0-218.
const char* KeyName(int code);
// The key code whose table name equals `name` (ASCII letters compared without case), or -1.
int FindKeyCode(const std::string& name);

} // namespace Strata
