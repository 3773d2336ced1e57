#pragma once
// Private folders for files that only matter while the program runs (a level being checked, the
// run found for it): made under the system's temporary folder, readable by this user only, and
// removed with everything in them.

#include <string>

namespace platform {

// Makes a new, empty folder named `prefix` and a random tail under the temporary folder ($TMPDIR,
// else /tmp); its path, or "" when none can be made here.
std::string MakeScratchFolder(const std::string& prefix);
// Removes the folder and all it holds. Links inside are removed, never followed.
bool RemoveScratchFolder(const std::string& path);

} // namespace platform
