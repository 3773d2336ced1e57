#include "framework/FileStream.h"

#include <algorithm>
#include <cstring>

namespace Nuvo::IO {

// The open file shared by copies of a FileStream.
struct FileStreamImpl {
    platform::FileHandle handle = nullptr;
    int mode = 0;
    ByteBuffer readAhead;    // bytes read from the file but not yet delivered
    size_t readAheadPos = 0; // next byte of readAhead to deliver
    int64_t physical = 0;    // the file pointer

    ~FileStreamImpl() { platform::FileClose(handle); }

    int64_t Buffered() const { return static_cast<int64_t>(readAhead.Size() - readAheadPos); }
    int64_t Logical() const { return physical - Buffered(); }
    // Drops the read-ahead and puts the file pointer at the logical position.
    bool Discard(int* error) {
        if (Buffered() == 0) {
            readAhead.Clear();
            readAheadPos = 0;
            return true;
        }
        int64_t logical = Logical();
        readAhead.Clear();
        readAheadPos = 0;
        int64_t pos = platform::FileSeek(handle, logical, 0, error);
        if (pos < 0) return false;
        physical = pos;
        return true;
    }
};

namespace {
// Names are UTF-8 with '\' or '/' separators; "\.\" components mean nothing.
std::string FileName(const std::string& name) {
    std::string path = platform::NativePath(name);
    for (size_t at; (at = path.find("/./")) != std::string::npos;)
        path.erase(at, 2);
    return path;
}
} // namespace

FileStream::FileStream() = default;

FileStream::FileStream(const std::string& name, int mode) {
    Open(name, mode);
}

FileStream::~FileStream() = default;

bool FileStream::Open(const char* name, int mode) {
    return Open(std::string(name ? name : ""), mode);
}

bool FileStream::Open(const std::string& name, int openMode) {
    Close();
    eof = 0;
    if (openMode < MODE_READ || openMode > MODE_READSHARED) return false;
    int error = 0;
    platform::FileHandle handle =
        platform::FileOpen(FileName(name), static_cast<platform::FileMode>(openMode), &error);
    lastError = error;
    if (!handle) return false;
    return Adopt(handle, openMode);
}

bool FileStream::Adopt(platform::FileHandle handle, int openMode) {
    auto impl = std::make_shared<FileStreamImpl>();
    impl->handle = handle;
    impl->mode = openMode;
    if (openMode == MODE_APPEND) impl->physical = std::max<int64_t>(0, platform::FileSeek(handle, 0, 2));
    file = std::move(impl);
    mode = openMode;
    open = 1;
    return true;
}

platform::FileHandle FileStream::GetHandle() {
    return file ? file->handle : nullptr;
}

void FileStream::Close() {
    file.reset();
    open = 0;
}

bool FileStream::Flush() {
    if (!file) return false;
    int error = 0;
    bool ok = platform::FileFlush(file->handle, &error);
    lastError = error;
    return ok;
}

bool FileStream::IsOpen() {
    return file != nullptr;
}

int64_t FileStream::GetSize() {
    if (!file) return 0;
    int64_t size = platform::FileSize(file->handle);
    return size < 0 ? 0 : (size & 0xFFFFFFFFll);
}

int FileStream::GetLastError() {
    return lastError;
}

int64_t FileStream::Remaining() {
    if (!file) return 0;
    int64_t size = platform::FileSize(file->handle);
    if (size < 0) return -1;
    return std::max<int64_t>(0, size - file->Logical());
}

int64_t FileStream::Read(void* buffer, int64_t count) {
    if (!file || file->mode == MODE_WRITE || file->mode == MODE_APPEND || count < 0 ||
        (!buffer && count > 0)) {
        eof = 1;
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    // Bytes waiting in the read-ahead first.
    int64_t take = std::min(file->Buffered(), count);
    if (take > 0) {
        std::memcpy(out, file->readAhead.Data() + file->readAheadPos, static_cast<size_t>(take));
        file->readAheadPos += static_cast<size_t>(take);
        done = take;
    }
    int64_t rest = count - done;
    if (rest > 0) {
        // The read-ahead is used up here, so the file pointer is at the logical position.
        file->readAhead.Clear();
        file->readAheadPos = 0;
        int error = 0;
        if (rest >= readBufferSize) {
            int64_t got = platform::FileRead(file->handle, out + done, rest, &error);
            if (got > 0) {
                done += got;
                file->physical += got;
            }
        } else {
            file->readAhead.Resize(readBufferSize);
            int64_t got = platform::FileRead(file->handle, file->readAhead.Data(), readBufferSize, &error);
            if (got < 0) got = 0;
            file->readAhead.Resize(static_cast<size_t>(got));
            file->physical += got;
            int64_t serve = std::min(got, rest);
            if (serve > 0) std::memcpy(out + done, file->readAhead.Data(), static_cast<size_t>(serve));
            file->readAheadPos = static_cast<size_t>(serve);
            done += serve;
        }
        lastError = error;
    }
    if (done < count) eof = 1;
    return done;
}

int64_t FileStream::Write(const void* data, int64_t count) {
    if (!file || file->mode == MODE_READ || file->mode == MODE_READSHARED || count <= 0 || !data) return 0;
    int error = 0;
    if (!file->Discard(&error)) {
        lastError = error;
        return 0;
    }
    int64_t written = platform::FileWrite(file->handle, data, count, &error);
    lastError = error;
    if (written < 0) written = 0;
    if (file->mode == MODE_APPEND)
        file->physical = std::max<int64_t>(0, platform::FileSeek(file->handle, 0, 1));
    else
        file->physical += written;
    return written;
}

int64_t FileStream::Seek(int64_t offset, int origin) {
    if (!file) return -1;
    if (origin == SEEK_FROM_CURRENT && offset == 0) return file->Logical();
    int64_t target;
    if (origin == SEEK_FROM_START)
        target = offset;
    else if (origin == SEEK_FROM_CURRENT)
        target = file->Logical() + offset;
    else if (origin == SEEK_FROM_END)
        target = platform::FileSize(file->handle) + offset;
    else
        return -1;
    if (target < 0) return -1;
    int error = 0;
    file->readAhead.Clear();
    file->readAheadPos = 0;
    int64_t pos = platform::FileSeek(file->handle, target, 0, &error);
    lastError = error;
    if (pos < 0) {
        file->physical = std::max<int64_t>(0, platform::FileSeek(file->handle, 0, 1));
        return -1;
    }
    file->physical = pos;
    eof = 0;
    return pos;
}

int64_t FileStream::Tell() {
    return file ? file->Logical() : -1;
}

AtomicFileStream::~AtomicFileStream() {
    Abort();
}

bool AtomicFileStream::OpenReplace(const std::string& target) {
    Abort();
    Close();
    eof = 0;
    failed = false;
    int error = 0;
    platform::FileHandle handle = platform::CreateReplacement(FileName(target), tempName, targetName, &error);
    lastError = error;
    if (!handle) {
        tempName.clear();
        return false;
    }
    return Adopt(handle, MODE_WRITE);
}

int64_t AtomicFileStream::Write(const void* data, int64_t count) {
    int64_t written = FileStream::Write(data, count);
    if (count > 0 && written != count) failed = true;
    return written;
}

bool AtomicFileStream::Commit() {
    if (!IsOpen() || tempName.empty()) {
        Abort();
        return false;
    }
    bool ok = !failed && Flush();
    Close();
    if (ok) ok = platform::RenameOver(tempName, targetName, &lastError);
    if (!ok) platform::RemoveFile(tempName);
    tempName.clear();
    return ok;
}

void AtomicFileStream::Abort() {
    if (tempName.empty()) return;
    Close();
    platform::RemoveFile(tempName);
    tempName.clear();
}

} // namespace Nuvo::IO
