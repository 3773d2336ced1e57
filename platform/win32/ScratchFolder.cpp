#include "platform/ScratchFolder.h"

// Scratch folders serve the level search, which the Windows build cannot run
// (ChildProcessesAvailable is false): none are made.

namespace platform {

std::string MakeScratchFolder(const std::string&) {
    return {};
}

bool RemoveScratchFolder(const std::string& path) {
    return path.empty();
}

} // namespace platform
