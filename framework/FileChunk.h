#pragma once
// FileChunk: a tagged block of bytes that is itself a stream. Writing appends to its data; reading
// takes bytes from the data and sets eof when they run out. Stored on a stream as id (u16), byte
// count (u32), then the bytes.

#include "framework/ByteBuffer.h"
#include "framework/MemoryStream.h"
#include "framework/Stream.h"

namespace Nuvo::IO {

class FileChunk : public IIOStream {
  public:
    explicit FileChunk(uint16_t id = 0) : id(id) {}

    uint16_t GetId() const { return id; }
    void SetId(uint16_t value) { id = value; }
    ByteBuffer& GetData() { return data; }
    const ByteBuffer& GetData() const { return data; }

    // Replaces id and data with the next chunk of stream. False when the header is short or the
    // count goes beyond the bytes the stream holds (nothing is allocated for such a count).
    bool ReadFrom(IIOStream& stream);
    bool WriteTo(IIOStream& stream) const;
    // A mode-1 stream over the chunk's bytes (valid while the chunk's data is unchanged).
    MemoryStream GetStream() const;

    bool IsOpen() override { return true; }
    int64_t GetSize() override { return static_cast<int64_t>(data.Size()); }
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* bytes, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return static_cast<int64_t>(readPosition); }
    void Clear();

    // Most bytes a chunk read from a stream of unknown length may claim.
    static constexpr uint32_t MaxUnboundedSize = 64u << 20;

  protected:
    int64_t Remaining() override { return static_cast<int64_t>(data.Size() - readPosition); }

  private:
    uint16_t id = 0;
    ByteBuffer data;
    size_t readPosition = 0;
};

} // namespace Nuvo::IO
