#pragma once
// Unpredictable parts of file names (temporary files, write probes), from the system's random
// source. Creation stays exclusive (CREATE_NEW) whatever the name, so a weak source costs only
// predictability, never safety.

#include <string>

namespace platform::win32 {

// Twelve random letters and digits.
std::string RandomNamePart();

} // namespace platform::win32
