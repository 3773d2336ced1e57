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
// Renames `from` over `to` in one step (the old `to` is replaced atomically).
bool RenameOver(const std::string& from, const std::string& to, int* error = nullptr);
// A name for a temporary file in the same folder as `target`, unique for this process.
std::string TemporaryNameBeside(const std::string& target);

// The running executable's full path ('/'-separated), empty if unknown.
std::string ExecutablePath();
// The current working folder, without a trailing separator.
std::string WorkingFolder();
bool IsAbsolutePath(const std::string& utf8Name);

} // namespace platform
