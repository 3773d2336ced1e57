#include "framework/UserFiles.h"

#include "framework/ProgramPath.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"

namespace Nuvo {

namespace {

// `base`/vantor, or "" when the base is unknown.
std::string UnderBase(const std::string& base) {
    return base.empty() ? std::string() : NormalizePath(base + '/' + kUserFolderName, platform::PathSeparator());
}

// Creates `folder` and every folder above it that is missing.
void MakeFolders(const std::string& folder) {
    if (folder.empty() || platform::IsFolder(folder)) return;
    const size_t cut = folder.find_last_of("\\/");
    if (cut != std::string::npos && cut > 0) MakeFolders(folder.substr(0, cut));
    platform::MakeFolder(folder);
}

// `relative` under `folder`, with its own folders created when `create` is set.
std::string Under(const std::string& folder, const std::string& relative, bool create) {
    std::string name = relative;
    while (!name.empty() && (name[0] == '\\' || name[0] == '/'))
        name.erase(0, 1);
    const std::string path = NormalizePath(folder + platform::PathSeparator() + name, platform::PathSeparator());
    if (create) {
        const size_t cut = path.find_last_of("\\/");
        if (cut != std::string::npos) MakeFolders(path.substr(0, cut));
    }
    return path;
}

} // namespace

bool ProgramFolderWritable() {
    return platform::FolderWritable(ProgramFolder());
}

std::string UserSettingsFolder() {
    return ProgramFolderWritable() ? std::string() : UnderBase(platform::UserConfigFolder());
}

std::string UserDataFolder() {
    return ProgramFolderWritable() ? std::string() : UnderBase(platform::UserDataFolder());
}

std::string SettingsFilePath(const std::string& name) {
    if (ProgramFolderWritable()) return name;
    // An installed game without a per-user folder has nowhere to keep settings: not the working
    // folder, which may be anywhere.
    const std::string folder = UnderBase(platform::UserConfigFolder());
    return folder.empty() ? std::string() : Under(folder, name, true);
}

std::string WritableDataPath(const std::string& relative) {
    const std::string folder = UserDataFolder();
    return folder.empty() ? MakePath(relative) : Under(folder, relative, true);
}

std::string ReadableDataPath(const std::string& relative) {
    const std::string folder = UserDataFolder();
    if (!folder.empty()) {
        const std::string own = Under(folder, relative, false);
        if (platform::FileExists(own)) return own;
    }
    return MakePath(relative);
}

} // namespace Nuvo
