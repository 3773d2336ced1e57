/*
 * Creates uniquely named temporary folders and deletes a path with everything beneath it.
 */
#include "platform/ScratchFolder.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string MakeScratchFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR falls back to /tmp, so prefix "run-" gives
    // /tmp/run-XXXXXX.
    std::string pattern = (tmp != nullptr && *tmp == '/' ? std::string(tmp) : std::string("/tmp")) + "/" + prefix +
                          "XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return {};
    return name.data();
}

bool RemoveScratchFolder(const std::string& path) {
    if (path.empty()) return false;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return true;
    if (!S_ISDIR(info.st_mode)) return ::unlink(path.c_str()) == 0;
    // The names are collected and the directory closed first, so the recursion holds no directory
    // streams open.
    std::vector<std::string> entries;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") entries.push_back(path + "/" + name);
        }
        ::closedir(dir);
    }
    bool ok = true;
    // The call stands before "&& ok" so that one failure does not keep the remaining entries from
    // being tried.
    for (const std::string& entry : entries)
        ok = RemoveScratchFolder(entry) && ok; // lstat above: a link is unlinked, not entered
    return ::rmdir(path.c_str()) == 0 && ok;
}

} // namespace platform
