#include "platform/Arguments.h"

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // File names are bytes here; UTF-8 by convention.
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

} // namespace platform
