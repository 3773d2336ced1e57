#include "platform/ChildProcess.h"

// The helper programs (the level search) are built for Linux only: the Windows build has none to
// run, and a web page cannot start programs. Both builds use this file.

namespace platform {

bool ChildProcessesAvailable() {
    return false;
}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::Start(const std::string&, const std::vector<std::string>&, const std::string&,
                         const std::vector<std::pair<std::string, std::string>>&, std::string& error) {
    error = "not available on this system";
    return false;
}

void ChildProcess::Read(std::string&) {}

bool ChildProcess::Ended(int&) {
    return false;
}

void ChildProcess::Stop() {
    id = 0;
    output = -1;
}

} // namespace platform
