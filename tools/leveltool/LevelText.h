#pragma once
// The text form of a level file. Dump turns the chunks of a level file into lines a person can
// read, edit and diff; Build turns such text back into the exact bytes. Anything the text form
// cannot express as a map or a unit (unknown chunks, chunks of an unexpected length, trailing bytes)
// is kept as hex, so that Build(Dump(file)) == file for every file.

#include <cstdint>
#include <string>
#include <vector>

namespace leveltool {

std::string Dump(const std::vector<uint8_t>& file);

// On failure returns false and describes the first bad line in `error`.
bool Build(const std::string& text, std::vector<uint8_t>& file, std::string& error);

// The unit type name used in the text ("CEnemy"), or the number for ids without a class.
std::string TypeName(int32_t type);
// Accepts a class name or a number.
bool ParseType(const std::string& word, int32_t& type);

} // namespace leveltool
