// Files on Windows: UTF-8 names opened through the wide-character calls; errors are the system's
// error codes (GetLastError).
#include "platform/Files.h"

#include "platform/win32/RandomName.h"
#include "platform/win32/Win32Api.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {

// What a FileHandle points to: FileOpen and CreateReplacement allocate it, and FileClose closes
// the system handle and frees it, so it must not be used after that.
struct FileObject {
    HANDLE handle = INVALID_HANDLE_VALUE;
    FileMode mode = FileMode::Read;
};

namespace {
void SetError(int* error, DWORD value) {
    if (error) *error = static_cast<int>(value);
}

std::wstring Wide(const std::string& utf8Name) {
    return win32::Widen(NativePath(utf8Name));
}

DWORD Attributes(const std::string& utf8Name) {
    const std::wstring path = Wide(utf8Name);
    return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
}
} // namespace

// Only the separators change: saves/a.dat becomes saves\a.dat. In UTF-8 the byte of a slash is not
// part of a longer character, so other letters are unharmed.
std::string NativePath(const std::string& utf8Name) {
    std::string out = utf8Name;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

char PathSeparator() {
    return '\\';
}

// Write empties or creates the file, Append creates it if missing, and the other modes need it to
// exist. On failure the result is null with the system's code in error; otherwise the caller owns
// the handle until FileClose.
FileHandle FileOpen(const std::string& utf8Name, FileMode mode, int* error) {
    DWORD access = 0, creation = 0;
    // Readers let others read and replace the file (a save renames over it), as on POSIX.
    DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE;
    switch (mode) {
    case FileMode::Read:
        access = GENERIC_READ;
        creation = OPEN_EXISTING;
        break;
    case FileMode::ReadShared:
        access = GENERIC_READ;
        creation = OPEN_EXISTING;
        // Lets the open succeed while a writer has the file open; plain Read is refused then.
        share |= FILE_SHARE_WRITE;
        break;
    case FileMode::Write:
        access = GENERIC_WRITE;
        creation = CREATE_ALWAYS;
        break;
    case FileMode::ReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        creation = OPEN_EXISTING;
        break;
    case FileMode::Append:
        access = FILE_APPEND_DATA; // every write goes to the end
        creation = OPEN_ALWAYS;
        break;
    default:
        SetError(error, ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::wstring path = Wide(utf8Name);
    if (path.empty()) {
        SetError(error, ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    HANDLE h = ::CreateFileW(path.c_str(), access, share, nullptr, creation,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        SetError(error, ::GetLastError());
        return nullptr;
    }
    SetError(error, 0);
    return new FileObject{h, mode};
}

void FileClose(FileHandle file) {
    if (!file) return;
    if (file->handle != INVALID_HANDLE_VALUE) ::CloseHandle(file->handle);
    delete file;
}

// Reads until count bytes are in or the data ends, so a short result with error 0 means the end
// was reached. If a later chunk fails, the bytes already read are returned with error set; -1
// means that nothing was read.
int64_t FileRead(FileHandle file, void* buffer, int64_t count, int* error) {
    if (!file || count < 0) {
        SetError(error, ERROR_INVALID_HANDLE);
        return -1;
    }
    int64_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        // ReadFile takes a 32-bit count, so large reads go in pieces: 3 GiB takes three passes of
        // 1 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
        DWORD n = 0;
        if (!::ReadFile(file->handle, out + done, chunk, &n, nullptr)) {
            const DWORD e = ::GetLastError();
            if (e == ERROR_HANDLE_EOF || e == ERROR_BROKEN_PIPE) break;
            SetError(error, e);
            return done > 0 ? done : -1;
        }
        if (n == 0) break;
        done += n;
    }
    SetError(error, 0);
    return done;
}

// Works in chunks as FileRead does. A failure after some bytes returns the count so far with error
// set, so the result must be compared with count to know that everything was written.
int64_t FileWrite(FileHandle file, const void* data, int64_t count, int* error) {
    if (!file || count < 0) {
        SetError(error, ERROR_INVALID_HANDLE);
        return -1;
    }
    int64_t done = 0;
    auto* in = static_cast<const char*>(data);
    while (done < count) {
        const DWORD chunk = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
        DWORD n = 0;
        if (!::WriteFile(file->handle, in + done, chunk, &n, nullptr)) {
            SetError(error, ::GetLastError());
            return done > 0 ? done : -1;
        }
        if (n == 0) break;
        done += n;
    }
    SetError(error, 0);
    return done;
}

// Origins are numbered as for fseek: 0 the start, 1 the current position, 2 the end; others are
// refused. The result is the new position from the start, so offset 0 with origin 1 tells the
// current position without moving it.
int64_t FileSeek(FileHandle file, int64_t offset, int origin, int* error) {
    if (!file) {
        SetError(error, ERROR_INVALID_HANDLE);
        return -1;
    }
    const DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : 99;
    if (method == 99) {
        SetError(error, ERROR_INVALID_PARAMETER);
        return -1;
    }
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    if (!::SetFilePointerEx(file->handle, distance, &position, method)) {
        SetError(error, ::GetLastError());
        return -1;
    }
    SetError(error, 0);
    return static_cast<int64_t>(position.QuadPart);
}

int64_t FileSize(FileHandle file) {
    if (!file) return -1;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file->handle, &size)) return -1;
    return static_cast<int64_t>(size.QuadPart);
}

bool FileFlush(FileHandle file, int* error) {
    if (!file) {
        SetError(error, ERROR_INVALID_HANDLE);
        return false;
    }
    if (!::FlushFileBuffers(file->handle)) {
        const DWORD e = ::GetLastError();
        // A file opened without write access has nothing to flush.
        if (e != ERROR_ACCESS_DENIED && e != ERROR_INVALID_HANDLE) {
            SetError(error, e);
            return false;
        }
    }
    SetError(error, 0);
    return true;
}

bool FileExists(const std::string& utf8Name) {
    const DWORD a = Attributes(utf8Name);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& utf8Name) {
    const DWORD a = Attributes(utf8Name);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::string& utf8Name) {
    const std::wstring path = Wide(utf8Name);
    return !path.empty() && ::DeleteFileW(path.c_str());
}

bool MakeFolder(const std::string& utf8Name) {
    const std::wstring path = Wide(utf8Name);
    if (path.empty()) return false;
    if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
    // The error code is read before IsFolder makes a call that may change it. An existing folder
    // counts as success, a file of that name does not.
    return ::GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(utf8Name);
}

// The move may not fall back to copying, so both names must be on one volume; those from
// CreateReplacement are, as they share a folder.
bool RenameOver(const std::string& from, const std::string& to, int* error) {
    const std::wstring a = Wide(from), b = Wide(to);
    // One step that replaces the old file; written through so the new name survives a crash.
    if (a.empty() || b.empty() ||
        !::MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetError(error, a.empty() || b.empty() ? ERROR_FILE_NOT_FOUND : ::GetLastError());
        return false;
    }
    SetError(error, 0);
    return true;
}

namespace {
// The file a symbolic link (or other name surrogate) finally names, as a plain drive or share path.
bool FinalPath(const std::wstring& path, std::wstring& out, DWORD& error) {
    // Asking for the name needs no access rights. The backup flag lets folders be opened too, and
    // the system follows the link because no flag asks for the link itself.
    HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return false;
    }
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD n =
        ::GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), VOLUME_NAME_DOS);
    if (n >= buffer.size()) {
        buffer.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), VOLUME_NAME_DOS);
    }
    // Read before CloseHandle, which may change the last error.
    error = n == 0 || n >= buffer.size() ? ::GetLastError() : 0;
    ::CloseHandle(h);
    if (error != 0 || n == 0 || n >= buffer.size()) {
        if (error == 0) error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    out.assign(buffer.data(), n);
    // Drops the long-path prefix: \\?\C:\a becomes C:\a. For \\?\UNC\server\share, position 7
    // starts at \server\share, and the added backslash makes it \\server\share.
    if (out.rfind(L"\\\\?\\UNC\\", 0) == 0)
        out = L"\\" + out.substr(7);
    else if (out.rfind(L"\\\\?\\", 0) == 0)
        out = out.substr(4);
    return true;
}
} // namespace

// Creates an empty temporary file beside the target, for the caller to fill, close and then move
// with RenameOver from tempName to finalName. Until that move the old file is untouched. Both
// names stay empty on failure.
FileHandle CreateReplacement(const std::string& target, std::string& tempName, std::string& finalName,
                             int* error) {
    tempName.clear();
    finalName.clear();
    std::wstring path = Wide(target);
    if (path.empty() || path.back() == L'\\') {
        SetError(error, ERROR_DIRECTORY);
        return nullptr;
    }
    // Attributes the new file keeps from the old one; a new file gets the folder's defaults.
    DWORD keep = FILE_ATTRIBUTE_NORMAL;
    // For a link these are the attributes of the link itself, so they are read again below once
    // path names its target.
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // Replace the file the link points to; the link itself stays as it is.
        DWORD e = 0;
        if (!FinalPath(path, path, e)) {
            SetError(error, e);
            return nullptr;
        }
        attributes = ::GetFileAttributesW(path.c_str());
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            SetError(error, ERROR_DIRECTORY);
            return nullptr;
        }
        // Read-only, or not ours to write: the old file stays.
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            SetError(error, ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // Opens the old file for writing without changing it, only to learn whether that is
        // allowed, since a replacing rename does not ask for write access to it. Other failures,
        // such as a file in use, do not stop the work here.
        HANDLE probe =
            ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            if (e == ERROR_ACCESS_DENIED || e == ERROR_WRITE_PROTECT) {
                SetError(error, ERROR_ACCESS_DENIED);
                return nullptr;
            }
        } else {
            ::CloseHandle(probe);
        }
        const DWORD kept =
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        // FILE_ATTRIBUTE_NORMAL is valid only alone, so the kept attributes take its place instead
        // of being added to it.
        if (kept != 0) keep = kept;
    } else {
        const DWORD e = ::GetLastError();
        // A missing file is fine, as there is nothing to replace; a missing folder gives another
        // code and fails here.
        if (e != ERROR_FILE_NOT_FOUND) {
            SetError(error, e);
            return nullptr;
        }
    }
    const size_t slash = path.rfind(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    const std::wstring base = slash == std::wstring::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // For save.dat this gives .save.dat. followed by a random part and .tmp, the pattern
        // RemoveStaleReplacements looks for.
        const std::wstring name =
            folder + L"." + base + L"." + win32::Widen(win32::RandomNamePart()) + L".tmp";
        // CREATE_NEW never opens an existing file or follows a link that is already there.
        HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, keep, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            // The name is taken: try another random part, 16 tries in all. Other errors end the
            // attempts at once.
            if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) continue;
            SetError(error, e);
            return nullptr;
        }
        tempName = win32::Narrow(name);
        // With a link this is its target, so the later rename does not replace the link.
        finalName = win32::Narrow(path);
        SetError(error, 0);
        return new FileObject{h, FileMode::Write};
    }
    SetError(error, ERROR_FILE_EXISTS);
    return nullptr;
}

std::string ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        // A result equal to the buffer's size means the path was cut off. The buffer doubles from
        // 261 characters, and after a failed try with 66816 the result is an empty string.
        if (n < buffer.size()) return win32::Narrow(std::wstring(buffer.data(), n));
        if (buffer.size() > (1u << 16)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string WorkingFolder() {
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return std::string();
    // The first call's size includes the terminator, the second call's length does not, so m
    // reaches the buffer's size only if the working folder changed to a longer one in between.
    std::vector<wchar_t> buffer(n + 1);
    const DWORD m = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (m == 0 || m >= buffer.size()) return std::string();
    std::string out = win32::Narrow(std::wstring(buffer.data(), m));
    // A drive's root keeps its separator ("C:\").
    while (out.size() > 3 && (out.back() == '\\' || out.back() == '/'))
        out.pop_back();
    return out;
}

bool IsAbsolutePath(const std::string& utf8Name) {
    if (utf8Name.empty()) return false;
    if (utf8Name[0] == '/' || utf8Name[0] == '\\') return true; // the drive's root, or a share
    // C:\a is absolute; C:a is not, as it depends on the drive's current folder.
    return utf8Name.size() >= 3 && std::isalpha(static_cast<unsigned char>(utf8Name[0])) && utf8Name[1] == ':' &&
           (utf8Name[2] == '\\' || utf8Name[2] == '/');
}

// Deletes temporary files that CreateReplacement left beside the name, as after a crash, and
// returns how many went. The age limit spares a recent one that may still be in use.
int RemoveStaleReplacements(const std::string& utf8Name, int minimumAgeSeconds) {
    const std::wstring path = Wide(utf8Name);
    const size_t slash = path.rfind(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    const std::wstring prefix = L"." + (slash == std::wstring::npos ? path : path.substr(slash + 1)) + L".";
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + prefix + L"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FILETIME nowFile;
    ::GetSystemTimeAsFileTime(&nowFile);
    // File times count steps of 100 ns, so 10000000 make a second: a difference of 900000000 is 90
    // s, old enough for a minimum of 60.
    auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    const uint64_t now = ticks(nowFile);
    int removed = 0;
    do {
        // The search's wildcard accepts any text, so the name is checked again. For save.dat the
        // prefix has 10 characters, and a match has 10 + 12 + 4 = 26.
        const std::wstring name = found.cFileName;
        // Exactly the pattern of a replacement: the prefix, twelve letters or digits, ".tmp".
        if (name.size() != prefix.size() + 12 + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
            continue;
        bool random = true;
        for (size_t i = prefix.size(); i < prefix.size() + 12; ++i)
            random = random && name[i] < 128 && std::isalnum(static_cast<int>(name[i]));
        // A write time ahead of the clock is ruled out before subtracting, as the unsigned
        // difference would wrap to a huge age.
        const uint64_t written = ticks(found.ftLastWriteTime);
        if (!random || now < written || (now - written) / 10000000ull < static_cast<uint64_t>(minimumAgeSeconds))
            continue;
        if (::DeleteFileW((folder + name).c_str())) ++removed;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return removed;
}

} // namespace platform
