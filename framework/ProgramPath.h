#pragma once
// The program folder and the full paths of data files in it. The program folder is the
// executable's folder, or its parent when that folder's name ends in "release" or "debug"
// (so Release/vantor uses the repository root).

#include <string>

// Formats a name with printf rules (cut at 3000 characters) and returns its full path in the
// program folder, normalised ("." and empty components dropped, ".." resolved).
std::string ProgramPath(const char* format, ...) __attribute__((format(printf, 1, 2)));
// ProgramPath of a name taken literally.
std::string MakePath(const std::string& name);

namespace Nuvo {
using ::MakePath;
using ::ProgramPath;

// The program folder (no trailing separator), from the executable path.
std::string ProgramFolder();
// Tests and tools: use this executable path instead of the real one (empty restores the real one).
void SetProgramExecutablePath(const std::string& path);
// The folder rule and the normalisation on their own, for a given executable path and separator.
std::string ProgramFolderOf(const std::string& executablePath);
std::string NormalizePath(const std::string& path, char separator);
} // namespace Nuvo
