/*
 * Adds the append and bounds-checked access paths of a growable byte array kept in one
 * std::vector. A failed check logs the offending index and the size, and leaves both the buffer
 * and the caller's memory untouched.
 */
#include "framework/ByteBuffer.h"

#include "framework/Debug.h"

#include <cstring>

namespace Nuvo::IO {

void ByteBuffer::Append(const void* data, size_t count) {
    if (!data || count == 0) return;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
}

uint8_t ByteBuffer::ByteAt(size_t index) const {
    if (index >= bytes.size()) {
        DebugOutput("ByteBuffer::ByteAt Index zu hoch (%d > %d)", static_cast<int>(index),
                    static_cast<int>(bytes.size()));
        return 0;
    }
    return bytes[index];
}

bool ByteBuffer::SetByteAt(size_t index, uint8_t value) {
    if (index >= bytes.size()) {
        DebugOutput("ByteBuffer::SetByteAt Index zu hoch (%d > %d)", static_cast<int>(index),
                    static_cast<int>(bytes.size()));
        return false;
    }
    bytes[index] = value;
    return true;
}

bool ByteBuffer::CopyOut(size_t index, void* out, size_t count) const {
    // Compares count with the bytes left, because index + count could wrap around. With 10 bytes,
    // index 8 and count 3 fails as 3 > 2, while index 10 and count 0 passes.
    if (index > bytes.size() || count > bytes.size() - index) {
        DebugOutput("ByteBuffer::CopyOut Index zu hoch (%d > %d)", static_cast<int>(index + count),
                    static_cast<int>(bytes.size()));
        return false;
    }
    if (count) std::memcpy(out, bytes.data() + index, count);
    return true;
}

} // namespace Nuvo::IO
