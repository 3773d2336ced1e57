#pragma once
// A content file (picture, sound, track, level) that is missing or damaged, or a file of the player's
// (settings, screenshot) that cannot be read or written: the diagnostic line goes to the log as a
// warning and, as one line, to the terminal the game was started from.

void ContentWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
