#pragma once
// FileStream: a buffered disk file. Copies share one open file (closed when the last copy goes).
// Small reads are served from a 256-byte read-ahead; large reads go to the file directly.
// AtomicFileStream writes a replacement for a file and puts it in place only when complete.

#include "framework/ByteBuffer.h"
#include "framework/Stream.h"
#include "platform/Files.h"

#include <memory>
#include <string>

namespace Nuvo::IO {

struct FileStreamImpl; // the shared open file

class FileStream : public IIOStream {
  public:
    FileStream();
    FileStream(const std::string& name, int mode); // opens at once; check IsOpen
    ~FileStream() override;
    FileStream(const FileStream&) = default;
    FileStream& operator=(const FileStream&) = default;

    bool Open(const char* name, int mode) override;
    virtual bool Open(const std::string& name, int mode);
    virtual platform::FileHandle GetHandle();

    void Close() override;
    bool Flush() override;
    bool IsOpen() override;
    int64_t GetSize() override; // the low 32 bits of the size
    int GetLastError() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* data, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override; // -1 when closed

    static constexpr int readBufferSize = 256;

  protected:
    int64_t Remaining() override;
    // Takes an open platform file as this stream's file (opened in `mode`).
    bool Adopt(platform::FileHandle handle, int mode);

    int lastError = 0;
    std::shared_ptr<FileStreamImpl> file;
};

// Writes to a temporary file beside `target` (created safely, with the target's permissions:
// platform::CreateReplacement); Commit renames it over the target in one step, so a save that
// fails part-way never destroys the old file. A read-only target cannot be replaced: OpenReplace
// fails. Destroyed without Commit, the temporary file is removed and the target stays as it was.
class AtomicFileStream : public FileStream {
  public:
    AtomicFileStream() = default;
    explicit AtomicFileStream(const std::string& target) { OpenReplace(target); }
    ~AtomicFileStream() override;
    AtomicFileStream(const AtomicFileStream&) = delete;
    AtomicFileStream& operator=(const AtomicFileStream&) = delete;

    // Starts the replacement of target; false when the temporary file cannot be created.
    bool OpenReplace(const std::string& target);
    // Flushes, closes and moves the new file over the target; false (old file kept) on any failure
    // of this or an earlier write.
    bool Commit();
    // Drops the new file; the target is untouched.
    void Abort();

    int64_t Write(const void* data, int64_t count) override;

  private:
    std::string targetName;
    std::string tempName;
    bool failed = false;
};

} // namespace Nuvo::IO
