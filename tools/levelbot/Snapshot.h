#pragma once
// An in-memory copy of the whole game state, so a tried move can be played and taken back without
// forking a process for it.
//
// levelbot keeps every heap allocation in one arena of its own (it replaces malloc), so the
// program's state is the arena's used bytes plus the program's own data and bss segments. Save
// copies both aside; Restore writes them back, which undoes everything the game did since Save
// (in this process; files written or descriptors opened meanwhile stay as they are, so a tried
// move must not touch them). Nothing of this is available in a sanitizer build, whose allocator
// cannot be replaced, or once a second thread runs.

#include <cstddef>

namespace LevelBot::Snapshot {

// Whether Save and Restore can be used in this process now.
bool Available();

// Copies the state aside (replacing a copy saved before); false when there was no room for it.
bool Save();

// Writes the saved state back. Only the code that called Save may call it, from the same stack
// frame or one above it: the stack itself is not part of the copy.
void Restore();

// Bytes of the last copy (heap and data), for reports.
size_t Bytes();

} // namespace LevelBot::Snapshot
