#pragma once
// A growable byte array: the storage of chunks, memory streams and the file read-ahead.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Nuvo::IO {

class ByteBuffer {
  public:
    ByteBuffer() = default;
    explicit ByteBuffer(size_t size) : bytes(size) {}
    ByteBuffer(const void* data, size_t size) { Append(data, size); }

    size_t Size() const { return bytes.size(); }
    bool Empty() const { return bytes.empty(); }
    uint8_t* Data() { return bytes.data(); }
    const uint8_t* Data() const { return bytes.data(); }

    void Resize(size_t size) { bytes.resize(size); }
    void Reserve(size_t size) { bytes.reserve(size); }
    void Clear() { bytes.clear(); }
    void Append(const void* data, size_t count);
    void Append(uint8_t value) { bytes.push_back(value); }

    // Checked access: an index at or beyond the size is reported and reads as 0 / writes nothing.
    uint8_t ByteAt(size_t index) const;
    bool SetByteAt(size_t index, uint8_t value);
    // Copies count bytes from index; false (and nothing copied) when they are not all there.
    bool CopyOut(size_t index, void* out, size_t count) const;

    uint8_t& operator[](size_t index) { return bytes[index]; }
    const uint8_t& operator[](size_t index) const { return bytes[index]; }
    const std::vector<uint8_t>& Vector() const { return bytes; }
    std::vector<uint8_t>& Vector() { return bytes; }

  private:
    std::vector<uint8_t> bytes;
};

} // namespace Nuvo::IO
