#include "platform/Arguments.h"

#include "platform/win32/Win32Api.h"

#include <shellapi.h>

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> args;
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            args.push_back(win32::Narrow(wide[i]));
        ::LocalFree(wide);
        if (count == argc) return args;
    }
    // The wide command line did not split as the runtime's did: take the runtime's arguments.
    args.clear();
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

} // namespace platform
