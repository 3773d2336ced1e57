/*
 * Implements file access on POSIX descriptors, with errno values reported through an optional
 * pointer that is set to 0 on success. Names pass through NativePath before they reach the system.
 * To replace a file, CreateReplacement opens a temporary file beside the target, the caller writes
 * and closes it, and RenameOver moves tempName onto finalName. Temporary files left by an
 * interrupted run match a fixed name pattern, by which RemoveStaleReplacements finds them.
 */
#include "platform/Files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <ctime>
#include <cctype>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform {

// What a FileHandle points to: allocated when a file is opened and freed, with its descriptor, by
// FileClose.
struct FileObject {
    int fd = -1;
    FileMode mode = FileMode::Read;
};

namespace {
void SetError(int* error, int value) {
    if (error) *error = value;
}
} // namespace

// Turns "data\maps\a.bin" into "data/maps/a.bin"; running it again on the result changes nothing,
// so callers may pass converted names.
std::string NativePath(const std::string& utf8Name) {
    std::string out = utf8Name;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

char PathSeparator() {
    return '/';
}

FileHandle FileOpen(const std::string& utf8Name, FileMode mode, int* error) {
    // Keeps the descriptor from leaking into programs started with exec.
    int flags = O_CLOEXEC;
    switch (mode) {
    case FileMode::Read:
    case FileMode::ReadShared:
        flags |= O_RDONLY;
        break;
    case FileMode::Write:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case FileMode::ReadWrite:
        // Without O_CREAT a missing file fails with ENOENT, and existing contents are kept.
        flags |= O_RDWR;
        break;
    case FileMode::Append:
        // O_APPEND puts each write at the current end of the file, whatever FileSeek did before.
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        SetError(error, EINVAL);
        return nullptr;
    }
    const std::string path = NativePath(utf8Name);
    if (path.empty()) {
        SetError(error, ENOENT);
        return nullptr;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        SetError(error, errno);
        return nullptr;
    }
    // A folder opens fine for reading on POSIX but is no file.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetError(error, EISDIR);
        return nullptr;
    }
    // Engine files are read front to back.
    if (mode == FileMode::Read || mode == FileMode::ReadShared)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    SetError(error, 0);
    return new FileObject{fd, mode};
}

void FileClose(FileHandle file) {
    if (!file) return;
    if (file->fd >= 0) ::close(file->fd);
    delete file;
}

// Repeats read until count bytes have arrived or the file ends, since one call may deliver less.
// Asking for 16 bytes of a 10-byte file reads 10, then 0, and returns 10 with error 0.
int64_t FileRead(FileHandle file, void* buffer, int64_t count, int* error) {
    if (!file || count < 0) {
        SetError(error, EBADF);
        return -1;
    }
    int64_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n =
            ::read(file->fd, out + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, errno);
            // Bytes already read are still reported, so a failure partway shows only in error, not
            // as -1.
            return done > 0 ? done : -1;
        }
        if (n == 0) break;
        done += n;
    }
    SetError(error, 0);
    return done;
}

// Continues after partial writes and signals. A failure partway returns the count written so far
// with error set, so callers must compare the result with count.
int64_t FileWrite(FileHandle file, const void* data, int64_t count, int* error) {
    if (!file || count < 0) {
        SetError(error, EBADF);
        return -1;
    }
    int64_t done = 0;
    auto* in = static_cast<const char*>(data);
    while (done < count) {
        ssize_t n =
            ::write(file->fd, in + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, errno);
            return done > 0 ? done : -1;
        }
        done += n;
    }
    SetError(error, 0);
    return done;
}

int64_t FileSeek(FileHandle file, int64_t offset, int origin, int* error) {
    if (!file) {
        SetError(error, EBADF);
        return -1;
    }
    // Origins 0, 1 and 2 mean start, current position and end; other values are refused with
    // EINVAL.
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) {
        SetError(error, EINVAL);
        return -1;
    }
    off_t pos = ::lseek(file->fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        SetError(error, errno);
        return -1;
    }
    SetError(error, 0);
    return static_cast<int64_t>(pos);
}

int64_t FileSize(FileHandle file) {
    if (!file) return -1;
    struct stat st;
    if (::fstat(file->fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool FileFlush(FileHandle file, int* error) {
    if (!file) {
        SetError(error, EBADF);
        return false;
    }
    // EINVAL and EROFS mean the descriptor does not support syncing, such as a pipe, so they count
    // as success.
    if (::fsync(file->fd) != 0 && errno != EINVAL && errno != EROFS) {
        SetError(error, errno);
        return false;
    }
    SetError(error, 0);
    return true;
}

// stat follows links, so a link to a regular file counts as existing, while a folder does not.
bool FileExists(const std::string& utf8Name) {
    struct stat st;
    return ::stat(NativePath(utf8Name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& utf8Name) {
    struct stat st;
    return ::stat(NativePath(utf8Name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& utf8Name) {
    return ::unlink(NativePath(utf8Name).c_str()) == 0;
}

bool MakeFolder(const std::string& utf8Name) {
    const std::string path = NativePath(utf8Name);
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // An existing folder is a success, an existing file of that name is not. Parent folders are
    // not created.
    return errno == EEXIST && IsFolder(path);
}

// rename swaps the name in one step, so readers see either the old file or the new one. Both names
// must be on the same file system.
bool RenameOver(const std::string& from, const std::string& to, int* error) {
    if (::rename(NativePath(from).c_str(), NativePath(to).c_str()) != 0) {
        SetError(error, errno);
        return false;
    }
    SetError(error, 0);
    return true;
}

namespace {
// Twelve random letters and digits from the system's random source.
std::string RandomPart() {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[12] = {};
    size_t got = 0;
    while (got < sizeof(bytes)) {
        ssize_t n = ::getrandom(bytes + got, sizeof(bytes) - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof(bytes)) {
        // No random source: the clock and the process still vary; O_EXCL keeps creation safe.
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t seed = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 20) ^
                        (static_cast<uint64_t>(::getpid()) << 40);
        // Overwrites all twelve bytes, including those getrandom delivered. The top byte of the
        // state is taken because the low bits of such a generator repeat quickly.
        for (unsigned char& b : bytes) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string out;
    // sizeof counts the closing zero, hence the minus one: 62 characters, so byte 200 gives index
    // 14, an "o".
    for (unsigned char b : bytes)
        out += kAlphabet[b % (sizeof(kAlphabet) - 1)];
    return out;
}

// The permissions a newly created file gets: 0666 less the process's umask.
mode_t DefaultFileMode() {
    // umask can only be read by setting it, so the old value is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

// Checks that the target may be replaced, then creates an empty temporary file with the target's
// permissions. Both names stay empty on failure; on success the caller owns the handle and the
// temporary file.
FileHandle CreateReplacement(const std::string& target, std::string& tempName, std::string& finalName,
                             int* error) {
    tempName.clear();
    finalName.clear();
    std::string path = NativePath(target);
    if (path.empty() || path.back() == '/') {
        SetError(error, EISDIR);
        return nullptr;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link points to; the link itself stays as it is.
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            SetError(error, errno);
            return nullptr;
        }
        path = real;
        std::free(real);
    }
    mode_t mode = DefaultFileMode();
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            SetError(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
            return nullptr;
        }
        // Read-only for everyone (even for a user whom permissions do not stop), or not ours to
        // write: the old file stays.
        if ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
            SetError(error, EACCES);
            return nullptr;
        }
        // Keeps only the permission bits of the old file; a target that does not exist yet gets
        // the default mode.
        mode = st.st_mode & 0777;
    } else if (errno != ENOENT) {
        SetError(error, errno);
        return nullptr;
    }
    // The temporary file goes into the target's own folder so that the later rename stays on one
    // file system. For "save/a.dat" the folder is "save/" and the name ".a.dat.", twelve random
    // characters, ".tmp".
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = folder + "." + base + "." + RandomPart() + ".tmp";
        // O_EXCL refuses a name already taken, which leads to another attempt. The file starts as
        // 0600 and gets its real mode through fchmod, which the umask does not reduce.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR) continue;
            SetError(error, errno);
            return nullptr;
        }
        if (::fchmod(fd, mode) != 0) {
            SetError(error, errno);
            ::close(fd);
            ::unlink(name.c_str());
            return nullptr;
        }
        tempName = name;
        finalName = path;
        SetError(error, 0);
        return new FileObject{fd, FileMode::Write};
    }
    SetError(error, EEXIST);
    return nullptr;
}

std::string ExecutablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink cuts a long path silently and adds no closing zero, so a completely filled
        // buffer may be incomplete and is doubled for another try.
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() > (1u << 16)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string WorkingFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only ERANGE, a buffer too small, is worth another try.
        if (errno != ERANGE || buffer.size() > (1u << 16)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    std::string out(buffer.data());
    // Strips trailing slashes but leaves the root folder as "/".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

bool IsAbsolutePath(const std::string& utf8Name) {
    // A leading backslash counts too, because NativePath turns it into a slash.
    return !utf8Name.empty() && (utf8Name[0] == '/' || utf8Name[0] == '\\');
}

// Deletes leftovers of CreateReplacement for this name and returns how many went. The minimum age
// spares a replacement that is still being written.
int RemoveStaleReplacements(const std::string& utf8Name, int minimumAgeSeconds) {
    const std::string path = NativePath(utf8Name);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    // For a name such as "/a.dat" the folder is empty: opendir then needs "/", while folder + "/"
    // + name is already right.
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (dir == nullptr) return 0;
    const time_t now = ::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Exactly the pattern of a replacement: the prefix, twelve letters or digits, ".tmp".
        if (name.size() != prefix.size() + 12 + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        bool random = true;
        for (size_t i = prefix.size(); i < prefix.size() + 12; ++i)
            random = random && std::isalnum(static_cast<unsigned char>(name[i]));
        const std::string full = folder + "/" + name;
        struct stat st;
        // lstat looks at the entry itself, so links are skipped, as are files of other users.
        if (!random || ::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            now - st.st_mtime < minimumAgeSeconds)
            continue;
        if (::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace platform
