#pragma once
// The desktop's folders for a user's own files, and whether a folder may be written. An installed
// program cannot write into its own folder and keeps what it writes in these instead.

#include <string>

namespace platform {

// Where per-user settings live ($XDG_CONFIG_HOME, else ~/.config) and per-user data
// ($XDG_DATA_HOME, else ~/.local/share). A relative variable is ignored, as the desktop rules
// ask. Empty when neither the variable nor a home folder is known.
std::string UserConfigFolder();
std::string UserDataFolder();

// Whether this process may create files in `folder`: not on a file system mounted read-only; for
// the superuser only when the folder has some write permission (so a folder made read-only stays
// unwritten), for anyone else when the system grants write access.
bool FolderWritable(const std::string& folder);

} // namespace platform
