#include "platform/ChildProcess.h"

// A web page cannot start programs: the level search does not run in the browser.

namespace platform {

bool ChildProcessesAvailable() {
    return false;
}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::Start(const std::string&, const std::vector<std::string>&, const std::string&,
                         const std::vector<std::pair<std::string, std::string>>&, std::string& error) {
    error = "not available in the browser";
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
