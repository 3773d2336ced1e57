#include "framework/FileChunk.h"

#include <algorithm>
#include <cstring>

namespace Nuvo::IO {

void FileChunk::Clear() {
    data.Clear();
    readPosition = 0;
    eof = 0;
}

bool FileChunk::ReadFrom(IIOStream& stream) {
    Clear();
    id = stream.ReadU16();
    uint32_t n = stream.ReadU32();
    if (stream.IsEof()) return false;
    // A count beyond what the stream holds is damage, not a reason to allocate that much.
    int64_t size = stream.GetSize();
    int64_t pos = stream.Tell();
    int64_t limit =
        (size > 0 && pos >= 0 && pos <= size) ? size - pos : static_cast<int64_t>(MaxUnboundedSize);
    if (static_cast<int64_t>(n) > limit) {
        eof = 1;
        return false;
    }
    // Read in pieces so that a short stream stops the growth early.
    constexpr uint32_t kPiece = 1u << 16;
    uint32_t done = 0;
    while (done < n) {
        uint32_t piece = std::min(kPiece, n - done);
        data.Resize(done + piece);
        int64_t got = stream.Read(data.Data() + done, piece);
        if (got != piece) {
            data.Resize(done + static_cast<uint32_t>(std::max<int64_t>(got, 0)));
            eof = 1;
            return false;
        }
        done += piece;
    }
    return true;
}

bool FileChunk::WriteTo(IIOStream& stream) const {
    stream.WriteU16(id);
    stream.WriteU32(static_cast<uint32_t>(data.Size()));
    if (!data.Empty()) stream.Write(data.Data(), static_cast<int64_t>(data.Size()));
    return true;
}

MemoryStream FileChunk::GetStream() const {
    MemoryStream stream;
    stream.Open(data.Data(), static_cast<int64_t>(data.Size()), MODE_READ);
    return stream;
}

int64_t FileChunk::Read(void* buffer, int64_t count) {
    if (count < 0 || (!buffer && count > 0)) {
        eof = 1;
        return 0;
    }
    int64_t n = std::min<int64_t>(count, static_cast<int64_t>(data.Size() - readPosition));
    if (n > 0) std::memcpy(buffer, data.Data() + readPosition, static_cast<size_t>(n));
    readPosition += static_cast<size_t>(n);
    if (n < count) eof = 1;
    return n;
}

int64_t FileChunk::Write(const void* bytes, int64_t count) {
    if (count <= 0 || !bytes) return 0;
    data.Append(bytes, static_cast<size_t>(count));
    return count;
}

int64_t FileChunk::Seek(int64_t offset, int origin) {
    int64_t size = static_cast<int64_t>(data.Size());
    int64_t target = origin == SEEK_FROM_START     ? offset
                     : origin == SEEK_FROM_CURRENT ? static_cast<int64_t>(readPosition) + offset
                     : origin == SEEK_FROM_END     ? size - offset
                                                   : -1;
    if (target < 0 || target > size) return -1;
    readPosition = static_cast<size_t>(target);
    eof = 0;
    return target;
}

} // namespace Nuvo::IO
