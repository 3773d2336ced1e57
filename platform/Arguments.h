#pragma once
// The program's command-line arguments as UTF-8 strings (on Windows the C runtime's argv is in the
// ANSI code page, which cannot hold every file name; the wide command line can).

#include <string>
#include <vector>

namespace platform {

// The arguments main received, argv[0] first.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace platform
