#pragma once
// MemoryStream: a stream over a block of memory. Mode 1 reads memory the caller owns (or a
// ByteBuffer's contents), mode 5 reads a constant ByteBuffer, mode 2 appends to a ByteBuffer (its
// own or the caller's). A stream opens once; opening an open stream fails.

#include "framework/ByteBuffer.h"
#include "framework/Stream.h"

namespace Nuvo::IO {

class MemoryStream : public IIOStream {
  public:
    MemoryStream() = default;
    MemoryStream(const MemoryStream& other);
    MemoryStream& operator=(const MemoryStream& other);

    // Mode 2: write into the stream's own buffer.
    virtual bool Open(int mode);
    // Mode 1: read size bytes at data (not copied; must outlive the stream).
    virtual bool Open(const void* data, int64_t size, int mode = MODE_READ);
    // Mode 1: read the buffer's contents; mode 2: append to the buffer.
    virtual bool Open(ByteBuffer& buffer, int mode);
    // Mode 5: read a constant buffer.
    virtual bool Open(const ByteBuffer& buffer, int mode = MODE_READSHARED);
    // Shorthand for Open(MODE_WRITE).
    bool OpenWrite() { return Open(MODE_WRITE); }

    void Close() override;
    bool IsOpen() override;
    bool Flush() override;
    int64_t GetSize() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* data, int64_t count) override; // mode 2 only; always appends
    // Origin 2 counts backwards from the end (size - offset). Outside 0..size: -1, position kept.
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;

    // The buffer written in mode 2 (the stream's own unless one was given).
    ByteBuffer& GetBuffer() { return target ? *target : own; }
    // The bytes the stream reads or has written.
    const uint8_t* GetData() const;

  protected:
    int64_t Remaining() override;

  private:
    const uint8_t* readData = nullptr;
    int64_t readSize = 0;
    ByteBuffer* target = nullptr; // mode 2 with the caller's buffer
    ByteBuffer own;
    int64_t position = 0;
};

} // namespace Nuvo::IO
