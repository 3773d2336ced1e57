#pragma once
// Content that arrives after the program has started. A web page fetches its music after the first
// frame, so the picture is up sooner; a file still on its way cannot be opened yet, and its reader
// may try again once it has come. On the desktop every file is there from the start.

#include <string>

namespace platform {

// True while the file at `path` is on its way: opening it fails now but may succeed later.
bool LateContentArriving(const std::string& path);

} // namespace platform
