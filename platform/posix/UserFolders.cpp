/*
 * Finds the user's config and data folders and tests whether a folder can be written. Both lookups
 * try their XDG variable, then HOME, then the password database. They give an empty string when
 * none of these holds an absolute path, and they create nothing.
 */
#include "platform/UserFolders.h"

#include "platform/Files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return std::string();
}

// With the variable unset or relative and HOME=/home/a, "/.config" gives /home/a/.config.
std::string XdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + underHome;
}

} // namespace

std::string UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

bool FolderWritable(const std::string& folder) {
    const std::string path = NativePath(folder.empty() ? std::string(".") : folder);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    struct statvfs fs;
    // The mount is checked separately because the superuser's test below sees only mode bits; if
    // statvfs fails, the permission tests decide.
    if (::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) return false;
    // The superuser may write anywhere; a folder without any write permission still counts as
    // read-only for it.
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::access(path.c_str(), W_OK) == 0;
}

} // namespace platform
