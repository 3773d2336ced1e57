#pragma once
// Files by UTF-8 name. Both '\' and '/' separate folders in names; the platform opens them with its
// own separator. Errors are the system's error codes (errno on POSIX), 0 meaning none.

#include <cstdint>
#include <string>

namespace platform {

// Open modes, numbered as the engine's file streams number them.
enum class FileMode : int {
    Read = 1,       // existing file, read only, others may read
    Write = 2,      // created or truncated, write only
    ReadWrite = 3,  // existing file, read and write
    Append = 4,     // opened or created, every write goes to the end
    ReadShared = 5, // existing file, read only, others may read and write
};

struct FileObject; // opaque, owned by the platform
using FileHandle = FileObject*;

// Name conversion: '\' becomes the platform separator ('/').
std::string NativePath(const std::string& utf8Name);
char PathSeparator();

// Opens a file; returns null on failure with the system code in *error (when given).
FileHandle FileOpen(const std::string& utf8Name, FileMode mode, int* error = nullptr);
void FileClose(FileHandle file);
// Returns the number of bytes moved (0 at the end of the file), or -1 on failure.
int64_t FileRead(FileHandle file, void* buffer, int64_t count, int* error = nullptr);
int64_t FileWrite(FileHandle file, const void* data, int64_t count, int* error = nullptr);
// origin 0 = start, 1 = current, 2 = end. Returns the new position or -1.
int64_t FileSeek(FileHandle file, int64_t offset, int origin, int* error = nullptr);
int64_t FileSize(FileHandle file);
bool FileFlush(FileHandle file, int* error = nullptr);

bool FileExists(const std::string& utf8Name);
bool IsFolder(const std::string& utf8Name);
bool RemoveFile(const std::string& utf8Name);
bool MakeFolder(const std::string& utf8Name); // one level; true when it exists afterwards
// Removes the new files that saves of `utf8Name` left beside it when they were cut short (the
// hidden ".NAME.<random>.tmp" of the replacement below), if older than `minimumAgeSeconds`, so a
// save running in another instance keeps its own. Returns how many were removed.
int RemoveStaleReplacements(const std::string& utf8Name, int minimumAgeSeconds);
// Renames `from` over `to` in one step (the old `to` is replaced atomically).
bool RenameOver(const std::string& from, const std::string& to, int* error = nullptr);

// Starts the safe replacement of `target` (every save goes this way): the new contents go to a
// temporary file, opened for writing, that is created exclusively (never through an existing name
// or link) under an unpredictable name beside the file that will be replaced, with that file's
// permissions. A symbolic link is followed, so the file it points to is replaced and the link
// stays. A target that may not be written (read-only, or not the user's to write) fails with
// EACCES before anything is created. On success `tempName` names the new file and `finalName` the
// file to RenameOver when the contents are complete (or RemoveFile the new file to give up).
FileHandle CreateReplacement(const std::string& target, std::string& tempName, std::string& finalName,
                             int* error = nullptr);

// The running executable's full path ('/'-separated), empty if unknown.
std::string ExecutablePath();
// The current working folder, without a trailing separator.
std::string WorkingFolder();
bool IsAbsolutePath(const std::string& utf8Name);

} // namespace platform
