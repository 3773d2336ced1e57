// The user's folders on Windows: settings and data both go under the roaming application data
// folder (%APPDATA%). A folder is writable when a file can be created in it.
#include "platform/UserFolders.h"

#include "platform/Files.h"
#include "platform/win32/RandomName.h"
#include "platform/win32/Win32Api.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdlib>

namespace platform {

namespace {

std::string AppDataFolder() {
    PWSTR path = nullptr;
    std::string out;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path)) &&
        path != nullptr)
        out = win32::Narrow(path);
    ::CoTaskMemFree(path);
    if (out.empty()) {
        // The shell cannot tell (a service account, a broken profile): the environment may.
        const wchar_t* value = ::_wgetenv(L"APPDATA");
        if (value != nullptr) out = win32::Narrow(value);
    }
    return IsAbsolutePath(out) ? out : std::string();
}

} // namespace

std::string UserConfigFolder() {
    return AppDataFolder();
}

std::string UserDataFolder() {
    return AppDataFolder();
}

bool FolderWritable(const std::string& folder) {
    const std::string path = folder.empty() ? std::string(".") : folder;
    if (!IsFolder(path)) return false;
    // Permissions on Windows are access lists, inherited and checked by the system: the only sure
    // answer is to create a file, which goes away as it is closed.
    std::string prefix = NativePath(path);
    if (prefix.back() != '\\') prefix += '\\';
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::wstring name =
            win32::Widen(prefix + ".vantor-write-test." + win32::RandomNamePart() + ".tmp");
        HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
            return true;
        }
        const DWORD e = ::GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

} // namespace platform
