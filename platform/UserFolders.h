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

// Whether this process may create files in `folder` by the folder's permission bits (also for
// the superuser, so a folder installed read-only stays unwritten), and its file system is not
// mounted read-only.
bool FolderWritable(const std::string& folder);

} // namespace platform
