#pragma once
// IIOStream: the engine's abstract binary stream. Numbers are little-endian; typed reads go through
// Read and return 0 when fewer bytes than needed arrive (IsEof then tells the two cases apart);
// typed writes go through Write. Strings are length-prefixed (u32) or zero-terminated.

#include <cstdint>
#include <string>

namespace Nuvo::IO {

// Open modes of file and memory streams.
constexpr int MODE_READ = 1;       // existing file, read
constexpr int MODE_WRITE = 2;      // created or truncated, write
constexpr int MODE_READWRITE = 3;  // existing file, read and write
constexpr int MODE_APPEND = 4;     // opened or created, writes go to the end
constexpr int MODE_READSHARED = 5; // existing file, read, others may write

// Seek origins.
constexpr int SEEK_FROM_START = 0;
constexpr int SEEK_FROM_CURRENT = 1;
constexpr int SEEK_FROM_END = 2;

class IIOStream {
  public:
    virtual ~IIOStream() = default;

    virtual bool Open(const char* name, int mode);
    virtual void Close();
    virtual bool IsEof();
    virtual bool Flush();
    virtual bool IsOpen();
    virtual int64_t GetSize();

    virtual uint8_t ReadU8();
    virtual uint16_t ReadU16();
    virtual uint32_t ReadU32();
    virtual uint64_t ReadU64();
    virtual int32_t ReadI32();
    virtual int GetLastError();
    virtual int ReadInt();
    virtual float ReadF32();
    // Reads up to count bytes; returns how many arrived and sets eof when fewer than asked.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // A line of 16-bit units up to a line feed (10); carriage returns (13) are dropped.
    virtual bool ReadLineW(std::u16string& line);
    // Bytes up to a line feed. CR directly before the LF is dropped, a CR elsewhere stays, a CR as
    // the stream's last byte is dropped. True when an LF ended the line or the line is non-empty.
    virtual bool ReadLine(std::string& line);
    // Bytes up to a line feed or size - 1 bytes, every CR dropped, zero-terminated.
    virtual bool ReadLine(char* buffer, int size);
    // u32 length, then that many bytes. A length beyond the data is an error: nothing is stored,
    // eof is set and 0 returned.
    virtual int64_t ReadString(std::string& text);
    virtual std::string ReadString();
    // Bytes up to a zero byte, the end, or size - 1 bytes; zero-terminated; returns the length.
    virtual int64_t ReadCString(char* buffer, int size);
    virtual int64_t ReadWString(std::u16string& text);
    virtual std::u16string ReadWString();

    virtual void WriteU8(uint8_t v);
    virtual void WriteU16(uint16_t v);
    virtual void WriteU32(uint32_t v);
    virtual void WriteU64(uint64_t v);
    virtual void WriteI32(int32_t v);
    virtual void WriteInt(int v);
    virtual void WriteF32(float v);
    virtual int64_t Write(const void* data, int64_t count);
    virtual void WriteLine(const std::string& text); // the bytes, then CR LF
    virtual void WriteLine(const char* text);
    virtual void WriteString(const std::string& text); // u32 length, then the bytes
    virtual void WriteCString(const char* text);       // the bytes, then one zero byte
    virtual void WriteWString(const std::u16string& text);
    // origin 0 from the start, 1 from the current position, 2 from the end; returns the position.
    virtual int64_t Seek(int64_t offset, int origin);
    virtual int64_t Tell();

    int GetMode() const { return mode; }

  protected:
    // Bytes still available for reading, or -1 when the stream cannot tell. Length-prefixed reads
    // use it to refuse lengths beyond the data.
    virtual int64_t Remaining() { return -1; }

    uint8_t open = 0;
    uint8_t eof = 0;
    int mode = 0;
};

} // namespace Nuvo::IO
