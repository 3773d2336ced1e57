/*
 * Builds typed reads and writes on two virtual calls, Read and Write, so a concrete stream has to
 * supply little more than raw byte transfer. Numbers are assembled byte by byte in little-endian
 * order, whatever the host's order. Strings come as lines, as zero-terminated text or behind a
 * 32-bit length, and the length-prefixed readers check that length against Remaining before they
 * store anything. Failures show up as zero or empty results, with the eof flag to tell them from
 * real zeros. The remaining virtual methods are neutral defaults for streams that don't support
 * the operation.
 */
#include "framework/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Nuvo::IO {

namespace {
// Reads n little-endian bytes into an unsigned value; 0 when they do not all arrive.
template <class T> T ReadLE(IIOStream& s) {
    // The bytes are combined by shifts, so 34 12 (hex) reads as 0x1234 on any host. A short read
    // gives 0, but the bytes that did arrive have been consumed.
    uint8_t b[sizeof(T)];
    if (s.Read(b, sizeof(T)) != static_cast<int64_t>(sizeof(T))) return 0;
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<T>(static_cast<T>(b[i]) << (8 * i));
    return v;
}

// The mirror of ReadLE: the lowest byte goes first, and all bytes go out in a single Write call.
template <class T> void WriteLE(IIOStream& s, T v) {
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
    s.Write(b, sizeof(T));
}

// Long strings are read in pieces so that a damaged length never allocates more than arrives.
constexpr int64_t kPiece = 1 << 16;
} // namespace

bool IIOStream::Open(const char*, int) {
    return false;
}
void IIOStream::Close() {
    open = 0;
}
bool IIOStream::IsEof() {
    return eof != 0;
}
bool IIOStream::Flush() {
    return false;
}
bool IIOStream::IsOpen() {
    return false;
}
int64_t IIOStream::GetSize() {
    return 0;
}

uint8_t IIOStream::ReadU8() {
    return ReadLE<uint8_t>(*this);
}
uint16_t IIOStream::ReadU16() {
    return ReadLE<uint16_t>(*this);
}
uint32_t IIOStream::ReadU32() {
    return ReadLE<uint32_t>(*this);
}
uint64_t IIOStream::ReadU64() {
    return ReadLE<uint64_t>(*this);
}
int32_t IIOStream::ReadI32() {
    // Read as unsigned and then converted, so the bit pattern survives: FF FF FF FF gives -1.
    return static_cast<int32_t>(ReadLE<uint32_t>(*this));
}
int IIOStream::GetLastError() {
    return -1;
}
int IIOStream::ReadInt() {
    return static_cast<int>(ReadLE<uint32_t>(*this));
}

float IIOStream::ReadF32() {
    uint32_t bits = ReadLE<uint32_t>(*this);
    float f;
    // Copies the bits instead of casting a pointer, which would break the aliasing rules.
    // 0x3F800000 becomes 1.0f.
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

bool IIOStream::ReadLineW(std::u16string& line) {
    line.clear();
    bool ended = false;
    for (;;) {
        uint8_t b[2];
        // A single odd byte at the end of the stream can't form a unit and is dropped.
        if (Read(b, 2) != 2) break;
        char16_t c = static_cast<char16_t>(b[0] | (b[1] << 8));
        if (c == 10) {
            ended = true;
            break;
        }
        if (c != 13) line.push_back(c);
    }
    // An empty line that ended in LF still counts as a line; only the end of the stream with
    // nothing collected gives false.
    return ended || !line.empty();
}

bool IIOStream::ReadLine(std::string& line) {
    line.clear();
    bool pendingCR = false;
    for (;;) {
        uint8_t c;
        if (Read(&c, 1) != 1) break; // end of stream: a pending CR is dropped
        if (c == '\n') return true;  // a CR directly before the LF is dropped
        // The held CR turned out not to stand before an LF, so it belongs to the text. "a\r\r\n"
        // gives "a\r": the second CR releases the first and is then dropped itself.
        if (pendingCR) line.push_back('\r');
        pendingCR = c == '\r';
        if (!pendingCR) line.push_back(static_cast<char>(c));
    }
    return !line.empty();
}

bool IIOStream::ReadLine(char* buffer, int size) {
    if (!buffer || size <= 0) return false;
    int n = 0;
    bool any = false;
    // Leaves room for the terminating zero. A longer line is split over several calls: with size
    // 4, "abcdef\n" gives "abc", then "def", then an empty line for the LF.
    while (n < size - 1) {
        uint8_t c;
        if (Read(&c, 1) != 1) break;
        any = true;
        if (c == '\n') {
            buffer[n] = 0;
            return true;
        }
        if (c != '\r') buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = 0;
    return any;
}

int64_t IIOStream::ReadString(std::string& text) {
    text.clear();
    uint32_t length = ReadU32();
    // A zero length is a valid empty string, while a prefix that was cut short also reads as 0;
    // both return 0, and IsEof tells the caller which it was.
    if (IsEof() || length == 0) return 0;
    int64_t remaining = Remaining();
    // Remaining gives -1 when the stream can't tell; the check is then skipped and the piecewise
    // read below finds the shortage.
    if (remaining >= 0 && length > remaining) {
        eof = 1;
        return 0;
    }
    std::string out;
    int64_t done = 0;
    // Grows the buffer only as data arrives: a length of 70000 is read as 65536 and then 4464
    // bytes.
    while (done < length) {
        int64_t piece = std::min<int64_t>(kPiece, length - done);
        out.resize(static_cast<size_t>(done + piece));
        int64_t got = Read(out.data() + done, piece);
        if (got != piece) {
            eof = 1;
            return 0;
        }
        done += got;
    }
    // The caller's string is filled only after every piece has arrived, so a failed read leaves it
    // empty.
    text = std::move(out);
    return done;
}

std::string IIOStream::ReadString() {
    std::string text;
    ReadString(text);
    return text;
}

int64_t IIOStream::ReadCString(char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int n = 0;
    while (n < size - 1) {
        uint8_t c;
        // The zero byte is consumed when it is reached, but stays in the stream if the buffer
        // fills first: with size 4, "abc" stops before its zero.
        if (Read(&c, 1) != 1 || c == 0) break;
        buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = 0;
    return n;
}

int64_t IIOStream::ReadWString(std::u16string& text) {
    text.clear();
    uint32_t count = ReadU32();
    if (IsEof() || count == 0) return 0;
    int64_t remaining = Remaining();
    // The prefix counts 16-bit units, so the byte size is twice that. Widening first keeps a count
    // such as 0x80000000 from wrapping to 0.
    if (remaining >= 0 && static_cast<int64_t>(count) * 2 > remaining) {
        eof = 1;
        return 0;
    }
    std::u16string out;
    std::vector<uint8_t> bytes;
    int64_t done = 0;
    while (done < count) {
        // The piece is measured in units here, so one read asks for up to 131072 bytes.
        int64_t piece = std::min<int64_t>(kPiece, count - done);
        bytes.resize(static_cast<size_t>(piece * 2));
        if (Read(bytes.data(), piece * 2) != piece * 2) {
            eof = 1;
            return 0;
        }
        for (int64_t i = 0; i < piece; ++i)
            out.push_back(static_cast<char16_t>(bytes[i * 2] | (bytes[i * 2 + 1] << 8)));
        done += piece;
    }
    text = std::move(out);
    // Returns units, not bytes. Surrogate pairs pass through unchanged and count as two.
    return done;
}

std::u16string IIOStream::ReadWString() {
    std::u16string text;
    ReadWString(text);
    return text;
}

void IIOStream::WriteU8(uint8_t v) {
    Write(&v, 1);
}
void IIOStream::WriteU16(uint16_t v) {
    WriteLE(*this, v);
}
void IIOStream::WriteU32(uint32_t v) {
    WriteLE(*this, v);
}
void IIOStream::WriteU64(uint64_t v) {
    WriteLE(*this, v);
}
void IIOStream::WriteI32(int32_t v) {
    WriteLE(*this, static_cast<uint32_t>(v));
}
void IIOStream::WriteInt(int v) {
    WriteLE(*this, static_cast<uint32_t>(v));
}

void IIOStream::WriteF32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    WriteLE(*this, bits);
}

int64_t IIOStream::Write(const void*, int64_t) {
    return 0;
}

void IIOStream::WriteLine(const std::string& text) {
    if (!text.empty()) Write(text.data(), static_cast<int64_t>(text.size()));
    Write("\r\n", 2);
}

void IIOStream::WriteLine(const char* text) {
    // Null is treated like an empty text, so only the line end is written.
    if (text && *text) Write(text, static_cast<int64_t>(std::strlen(text)));
    Write("\r\n", 2);
}

void IIOStream::WriteString(const std::string& text) {
    // The length goes out even for an empty string, because ReadString expects it.
    WriteU32(static_cast<uint32_t>(text.size()));
    if (!text.empty()) Write(text.data(), static_cast<int64_t>(text.size()));
}

void IIOStream::WriteCString(const char* text) {
    if (text && *text) Write(text, static_cast<int64_t>(std::strlen(text)));
    WriteU8(0);
}

void IIOStream::WriteWString(const std::u16string& text) {
    // The prefix counts units, as ReadWString expects: "hi" becomes 02 00 00 00 68 00 69 00.
    WriteU32(static_cast<uint32_t>(text.size()));
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (!bytes.empty()) Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

int64_t IIOStream::Seek(int64_t, int) {
    return 0;
}
int64_t IIOStream::Tell() {
    return 0;
}

} // namespace Nuvo::IO
