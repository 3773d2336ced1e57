#include "framework/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace Nuvo::IO {

MemoryStream::MemoryStream(const MemoryStream& other) : IIOStream(other) {
    *this = other;
}

MemoryStream& MemoryStream::operator=(const MemoryStream& other) {
    if (this == &other) return *this;
    IIOStream::operator=(other);
    readSize = other.readSize;
    target = other.target;
    own = other.own;
    position = other.position;
    // A stream reading its own buffer must read its own copy.
    readData = other.readData == other.own.Data() && other.readData ? own.Data() : other.readData;
    return *this;
}

bool MemoryStream::Open(int openMode) {
    if (open || openMode != MODE_WRITE) return false;
    own.Clear();
    target = nullptr;
    readData = nullptr;
    readSize = 0;
    position = 0;
    mode = MODE_WRITE;
    open = 1;
    eof = 0;
    return true;
}

bool MemoryStream::Open(const void* data, int64_t size, int openMode) {
    if (open || openMode != MODE_READ || size < 0 || (!data && size > 0)) return false;
    readData = static_cast<const uint8_t*>(data);
    readSize = size;
    target = nullptr;
    position = 0;
    mode = MODE_READ;
    open = 1;
    eof = 0;
    return true;
}

bool MemoryStream::Open(ByteBuffer& buffer, int openMode) {
    if (open) return false;
    if (openMode == MODE_READ || openMode == MODE_READSHARED)
        return Open(static_cast<const ByteBuffer&>(buffer), openMode);
    if (openMode != MODE_WRITE) return false;
    target = &buffer;
    readData = nullptr;
    readSize = 0;
    position = static_cast<int64_t>(buffer.Size());
    mode = MODE_WRITE;
    open = 1;
    eof = 0;
    return true;
}

bool MemoryStream::Open(const ByteBuffer& buffer, int openMode) {
    if (open || (openMode != MODE_READ && openMode != MODE_READSHARED)) return false;
    readData = buffer.Data();
    readSize = static_cast<int64_t>(buffer.Size());
    target = nullptr;
    position = 0;
    mode = openMode;
    open = 1;
    eof = 0;
    return true;
}

void MemoryStream::Close() {
    open = 0;
    readData = nullptr;
    readSize = 0;
    target = nullptr;
    position = 0;
}

bool MemoryStream::IsOpen() {
    return open != 0;
}

bool MemoryStream::Flush() {
    return open != 0;
}

const uint8_t* MemoryStream::GetData() const {
    if (mode == MODE_WRITE) return target ? target->Data() : own.Data();
    return readData;
}

int64_t MemoryStream::GetSize() {
    if (!open) return 0;
    if (mode == MODE_WRITE) return static_cast<int64_t>(GetBuffer().Size());
    return readSize;
}

int64_t MemoryStream::Remaining() {
    return std::max<int64_t>(0, GetSize() - position);
}

int64_t MemoryStream::Read(void* buffer, int64_t count) {
    if (!open || mode == MODE_WRITE || count < 0 || (!buffer && count > 0)) {
        eof = 1;
        return 0;
    }
    int64_t n = std::min(count, std::max<int64_t>(0, readSize - position));
    if (n > 0) std::memcpy(buffer, readData + position, static_cast<size_t>(n));
    position += n;
    if (n < count) eof = 1;
    return n;
}

int64_t MemoryStream::Write(const void* data, int64_t count) {
    if (!open || mode != MODE_WRITE || count <= 0 || !data) return 0;
    ByteBuffer& buffer = GetBuffer();
    buffer.Append(data, static_cast<size_t>(count));
    position = static_cast<int64_t>(buffer.Size());
    return count;
}

int64_t MemoryStream::Seek(int64_t offset, int origin) {
    if (!open) return -1;
    int64_t size = GetSize();
    int64_t target;
    if (origin == SEEK_FROM_START)
        target = offset;
    else if (origin == SEEK_FROM_CURRENT)
        target = position + offset;
    else if (origin == SEEK_FROM_END)
        target = size - offset;
    else
        return -1;
    if (target < 0 || target > size) return -1;
    position = target;
    eof = 0;
    return position;
}

int64_t MemoryStream::Tell() {
    return open ? position : 0;
}

} // namespace Nuvo::IO
