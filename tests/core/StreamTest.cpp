/*
 * Checks the memory, file, chunk and atomic file streams, the path rules, the folder search and
 * ByteBuffer against exact bytes, positions and return values. The stream tests put known bytes
 * behind a stream and read them in sequence, so the checks within a test depend on the position
 * left by the calls before them and cannot be reordered freely. Tests that need real files work in
 * a TempDir and look at the result on disk through it. The path tests first set the program's
 * executable path, which is shared state that the path functions read later. Where a debug message
 * is compared, a DebugCapture is created before the call that reports it.
 */
#include "framework/Debug.h"
#include "framework/FileChunk.h"
#include "framework/FileStream.h"
#include "framework/MemoryStream.h"
#include "framework/ProgramPath.h"
#include "framework/WADFileSystem.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace Nuvo;
using namespace Nuvo::IO;

namespace {
// Takes ints so that values such as 0xFF can be listed without a narrowing error; each is cut to
// one char, and zero bytes stay in the string.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// Every line ReadLine(string&) gives for these bytes, read from a file and from memory.
std::vector<std::string> Lines(const std::string& bytes) {
    // Both stream types must agree on the line rules. The memory result is the one returned, and a
    // difference from the file is reported here, so callers compare only one list.
    std::vector<std::string> out;
    MemoryStream m;
    m.Open(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::string line;
    while (m.ReadLine(line))
        out.push_back(line);
    TempDir dir;
    dir.Write("f", bytes);
    FileStream f(dir / "f", MODE_READ);
    std::vector<std::string> fromFile;
    while (f.ReadLine(line))
        fromFile.push_back(line);
    EXPECT_EQ(out, fromFile);
    return out;
}
} // namespace

TEST(Stream, LineEndings) {
    using V = std::vector<std::string>;
    // Only LF ends a line. One CR directly before the LF or at the end of the data is dropped,
    // while a CR inside a line stays, so this gives "a" and "b\rc".
    EXPECT_EQ(Lines("a\r\nb\rc\r"), (V{"a", "b\rc"}));
    EXPECT_EQ(Lines("a\nb"), (V{"a", "b"}));
    // An LF with nothing before it still gives an empty line, but the LF after x does not start a
    // fourth one.
    EXPECT_EQ(Lines("\n\nx\n"), (V{"", "", "x"}));
    EXPECT_EQ(Lines("a\r\r\n"), (V{"a\r"}));
    // The lone CR is dropped at the end of the data and nothing is left, which counts as no line
    // rather than an empty one.
    EXPECT_EQ(Lines("\r"), V{});
    EXPECT_EQ(Lines(""), V{});
    // A CR LF pair split across the 256-byte read-ahead, and many lines through repeated refills.
    std::string longLine(255, 'q');
    // The 255 letters and the CR fill bytes 0 to 255, so the LF is the first byte of the next
    // refill. The CR can only be judged once that byte is known.
    EXPECT_EQ(Lines(longLine + "\r\nz"), (V{longLine, "z"}));
    std::string many;
    V expected;
    // The text comes to 80 + 810 + 4000 = 4890 bytes, about twenty refills of 256, with line ends
    // falling at varying places in the buffer.
    for (int i = 0; i < 500; ++i) {
        expected.push_back("line " + std::to_string(i));
        many += expected.back() + "\r\n";
    }
    EXPECT_EQ(Lines(many), expected);
}

// The fixed-buffer ReadLine differs from the string one: a CR is dropped even in the middle of a
// line. What does not fit is not lost but comes with the next call.
TEST(Stream, FixedBufferLinesAndCStrings) {
    std::string bytes = "ab\rcdef\nxy";
    MemoryStream m;
    m.Open(bytes.data(), static_cast<int64_t>(bytes.size()));
    char buf[4];
    EXPECT_TRUE(m.ReadLine(buf, sizeof(buf))); // size - 1 bytes, CR dropped
    EXPECT_STREQ(buf, "abc");
    char big[16];
    // Continues where the full buffer stopped, at "def", and ends at the LF.
    EXPECT_TRUE(m.ReadLine(big, sizeof(big)));
    EXPECT_STREQ(big, "def");

    // The length 11 is needed because the constructor without it would stop at the zero byte and
    // keep only "hello".
    std::string cs = std::string("hello\0world", 11);
    MemoryStream c;
    c.Open(cs.data(), static_cast<int64_t>(cs.size()));
    // The result counts characters without the terminator. Four bytes of buffer hold three
    // characters, and the next call goes on with "lo".
    EXPECT_EQ(c.ReadCString(buf, sizeof(buf)), 3);
    EXPECT_STREQ(buf, "hel");
    // The zero byte ends this string and is consumed, so the next read starts at "world" and not
    // with an empty string.
    EXPECT_EQ(c.ReadCString(big, sizeof(big)), 2);
    EXPECT_STREQ(big, "lo");
    // No zero byte follows "world"; the end of the data ends the string just as well, and the
    // buffer is still terminated.
    EXPECT_EQ(c.ReadCString(big, sizeof(big)), 5);
    EXPECT_STREQ(big, "world");
}

// The reads below must follow the order of the writes exactly, since the stream stores no types:
// one wrong width would shift every value after it.
TEST(Stream, TypedValuesRoundTripLittleEndian) {
    MemoryStream w;
    ASSERT_TRUE(w.OpenWrite());
    w.WriteU8(0x12);
    w.WriteU16(0x3456);
    w.WriteU32(0x789ABCDE);
    w.WriteU64(0x0102030405060708ull);
    w.WriteI32(-5);
    w.WriteInt(-6);
    w.WriteF32(1.5f);
    w.WriteString("str");
    w.WriteCString("cs");
    w.WriteWString(u"w\u00e4");
    w.WriteLine("line");
    const ByteBuffer& b = w.GetBuffer();
    // The first seven bytes are the U8, U16 and U32 (1 + 2 + 4). 0x3456 lies there as 56 34, which
    // pins the byte order itself; a round trip alone would also pass with big-endian values.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), 7),
              Bytes({0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78}));

    MemoryStream r;
    ASSERT_TRUE(r.Open(b));
    EXPECT_EQ(r.ReadU8(), 0x12);
    EXPECT_EQ(r.ReadU16(), 0x3456);
    EXPECT_EQ(r.ReadU32(), 0x789ABCDEu);
    EXPECT_EQ(r.ReadU64(), 0x0102030405060708ull);
    EXPECT_EQ(r.ReadI32(), -5);
    EXPECT_EQ(r.ReadInt(), -6);
    EXPECT_FLOAT_EQ(r.ReadF32(), 1.5f);
    EXPECT_EQ(r.ReadString(), "str");
    char cs[8];
    r.ReadCString(cs, sizeof(cs));
    EXPECT_STREQ(cs, "cs");
    EXPECT_EQ(r.ReadWString(), u"w\u00e4");
    std::string line;
    EXPECT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "line");
    // Having read the last byte is not yet the end of the stream. The flag is set only by the next
    // read, which finds nothing and gives 0.
    EXPECT_FALSE(r.IsEof());
    EXPECT_EQ(r.ReadU8(), 0);
    EXPECT_TRUE(r.IsEof());
}

TEST(Stream, ShortReadsGiveZeroAndSetEof) {
    std::string two = Bytes({1, 2});
    MemoryStream m;
    m.Open(two.data(), 2);
    // Two of four bytes are there, yet the result is 0 and not the partial value 0x0201.
    EXPECT_EQ(m.ReadU32(), 0u);
    EXPECT_TRUE(m.IsEof());
}

TEST(Stream, LengthsBeyondTheDataAreErrorsNotAllocations) {
    // A string claiming 4 GB with three bytes behind it.
    std::string bytes = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'});
    MemoryStream m;
    m.Open(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::string s = "old";
    // The old content must be cleared on failure, so that a caller who ignores the result does not
    // go on with "old".
    EXPECT_EQ(m.ReadString(s), 0);
    EXPECT_EQ(s, "");
    EXPECT_TRUE(m.IsEof());

    // A second stream over the same bytes is needed, as the first has already used up the length.
    // The wide string has to refuse the same prefix.
    MemoryStream w;
    w.Open(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(w.ReadWString(), u"");
    EXPECT_TRUE(w.IsEof());

    TempDir dir;
    dir.Write("f", bytes);
    FileStream f(dir / "f", MODE_READ);
    EXPECT_EQ(f.ReadString(), "");
    EXPECT_TRUE(f.IsEof());

    // A chunk header claiming more than the stream holds.
    std::string chunk = Bytes({2, 0, 0xF0, 0xFF, 0xFF, 0x7F, 1, 2, 3});
    MemoryStream c;
    c.Open(chunk.data(), static_cast<int64_t>(chunk.size()));
    FileChunk fc;
    // The header reads as id 2 and size 0x7FFFFFF0, with only three bytes behind it. The size must
    // be checked against what is left before a buffer is made for it.
    EXPECT_FALSE(fc.ReadFrom(c));
    EXPECT_EQ(fc.GetData().Size(), 0u);
}

TEST(MemoryStream, SeekAndModes) {
    char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryStream m;
    ASSERT_TRUE(m.Open(ten, 10, MODE_READ));
    EXPECT_FALSE(m.Open(ten, 10, MODE_READ)); // opens once
    // From the end, a positive offset counts backwards: 10 - 3 = 7.
    EXPECT_EQ(m.Seek(3, SEEK_FROM_END), 7);
    EXPECT_EQ(m.ReadU8(), 7);
    // A refused seek gives -1 and leaves the position alone, here at 8 after the one-byte read.
    // Going back 9 from there would land at -1 and is refused too, while going back 2 gives 6.
    EXPECT_EQ(m.Seek(11, SEEK_FROM_START), -1);
    EXPECT_EQ(m.Tell(), 8);
    EXPECT_EQ(m.Seek(-9, SEEK_FROM_CURRENT), -1);
    EXPECT_EQ(m.Seek(-2, SEEK_FROM_CURRENT), 6);
    // The position just behind the last byte is valid; 11 above was not.
    EXPECT_EQ(m.Seek(10, SEEK_FROM_START), 10);
    EXPECT_EQ(m.Write("x", 1), 0); // read streams do not write
    EXPECT_EQ(m.GetSize(), 10);

    ByteBuffer buffer;
    buffer.Append("ab", 2);
    MemoryStream w;
    // Write mode keeps what the buffer already holds and writes straight into the caller's buffer,
    // as the check on it below shows.
    ASSERT_TRUE(w.Open(buffer, MODE_WRITE));
    w.Seek(0, SEEK_FROM_START);
    w.Write("cd", 2); // always appends
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), buffer.Size()), "abcd");
    EXPECT_EQ(w.Read(ten, 1), 0);
    // Mode 3 is not accepted for a buffer, and reading cannot be opened without any data to read
    // from.
    EXPECT_FALSE(MemoryStream().Open(buffer, 3));
    EXPECT_FALSE(MemoryStream().Open(MODE_READ));
}

TEST(FileChunk, LayoutAndRoundTrip) {
    FileChunk chunk(2);
    chunk.Write("hello", 5);
    MemoryStream out;
    out.OpenWrite();
    EXPECT_TRUE(chunk.WriteTo(out));
    // The layout is a two-byte id, a four-byte size and then the data, both numbers little-endian:
    // 2 + 4 + 5 = 11 bytes. The size counts the data only, not the header.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()),
              Bytes({2, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));

    MemoryStream in;
    in.Open(out.GetBuffer());
    FileChunk back;
    ASSERT_TRUE(back.ReadFrom(in));
    EXPECT_EQ(back.GetId(), 2);
    char text[6] = {};
    EXPECT_EQ(back.Read(text, 5), 5);
    EXPECT_STREQ(text, "hello");
    EXPECT_FALSE(back.IsEof());
    EXPECT_EQ(back.ReadU8(), 0);
    EXPECT_TRUE(back.IsEof());
    // The view has its own position and starts at the first byte, although back itself has been
    // read to its end.
    MemoryStream view = back.GetStream();
    EXPECT_EQ(view.GetSize(), 5);
    EXPECT_EQ(view.ReadU8(), 'h');
    EXPECT_FALSE(back.ReadFrom(in)); // nothing left: the header is short

    // Nested chunks: a chunk written into a chunk.
    FileChunk outer(1), inner(9);
    inner.WriteU32(77);
    // A chunk is a stream too, so it can be the target here and the source below. No seek is
    // needed between them: reading outer starts at its first byte even right after the write.
    inner.WriteTo(outer);
    FileChunk innerBack;
    ASSERT_TRUE(innerBack.ReadFrom(outer));
    EXPECT_EQ(innerBack.GetId(), 9);
    EXPECT_EQ(innerBack.ReadU32(), 77u);
}

TEST(FileStream, BufferedReadsAcrossTheReadAheadAndLargeBlocks) {
    TempDir dir;
    std::string data;
    // Each byte is i * 7 cut to eight bits, so neighbours differ and a read that is off by one
    // position is noticed.
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i * 7);
    dir.Write("d", data);
    FileStream f;
    ASSERT_TRUE(f.Open(dir / "d", MODE_READ));
    EXPECT_EQ(f.GetSize(), 1000);
    // This one-byte read fills the read-ahead, so that the large read after it has to combine
    // buffered and direct bytes.
    EXPECT_EQ(f.ReadU8(), static_cast<uint8_t>(data[0]));
    std::string block(600, 0);
    EXPECT_EQ(f.Read(block.data(), 600), 600); // part from the read-ahead, the rest directly
    EXPECT_EQ(block, data.substr(1, 600));
    // Tell must give the logical position, 1 + 600, and not how far the file itself has been read.
    EXPECT_EQ(f.Tell(), 601);
    EXPECT_EQ(f.Seek(998, SEEK_FROM_START), 998);
    // Only bytes 998 and 999 are left. A short read returns what there was and sets the end flag.
    EXPECT_EQ(f.Read(block.data(), 5), 2);
    EXPECT_TRUE(f.IsEof());
    EXPECT_EQ(f.Seek(0, SEEK_FROM_END), 1000);
    EXPECT_EQ(f.Seek(-1, SEEK_FROM_START), -1);
    EXPECT_EQ(f.Write("x", 1), 0); // mode 1 does not write
    FileStream copy = f;
    f.Close();
    EXPECT_TRUE(copy.IsOpen()); // copies share the file
    EXPECT_EQ(f.Tell(), -1);
    EXPECT_EQ(f.Read(block.data(), 1), 0);
}

// Reading ahead moves the real file position past the logical one. A write must go back to the
// logical position first, or "AB" would land behind the 9 instead of over "23".
TEST(FileStream, WriteAfterReadGoesToTheLogicalPosition) {
    TempDir dir;
    dir.Write("d", "0123456789");
    FileStream f(dir / "d", MODE_READWRITE);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.ReadU16(), ('1' << 8) | '0'); // the file is now read ahead to its end
    EXPECT_EQ(f.Write("AB", 2), 2);
    EXPECT_EQ(f.Tell(), 4);
    // The read after the write must continue at offset 4, so nothing left from the earlier
    // read-ahead may be served at a wrong position.
    EXPECT_EQ(f.ReadU8(), '4');
    f.Close();
    EXPECT_EQ(dir.Read("d"), "01AB456789");
}

TEST(FileStream, OpenModesAndFailures) {
    TempDir dir;
    FileStream f;
    EXPECT_FALSE(f.Open(dir / "missing", MODE_READ));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetLastError(), ENOENT);
    // Modes outside the known set are refused. The same object can be opened again after a
    // failure, which the rest of the test relies on.
    EXPECT_FALSE(f.Open(dir / "x", 6));
    EXPECT_FALSE(f.Open(dir / "x", 0));

    ASSERT_TRUE(f.Open(dir / "x", MODE_WRITE));
    f.WriteLine("one");
    EXPECT_EQ(f.ReadU8(), 0); // mode 2 does not read
    f.Close();
    ASSERT_TRUE(f.Open(dir / "x", MODE_APPEND));
    f.WriteLine(std::string("two"));
    f.Close();
    // WriteLine ends lines with CR LF on this platform too, and append mode kept the first line.
    EXPECT_EQ(dir.Read("x"), "one\r\ntwo\r\n");
    ASSERT_TRUE(f.Open(dir / "x", MODE_WRITE)); // truncates
    f.Close();
    EXPECT_EQ(dir.Read("x"), "");
    EXPECT_TRUE(f.Open(dir / "x", MODE_READSHARED));
}

TEST(FileStream, BackslashNamesOpenTheSameFile) {
    TempDir dir;
    dir.Write("data/x.dat", "X");
    // On POSIX systems a backslash is an ordinary character in a name, so the first stream opens
    // only if the separators are converted.
    FileStream a(dir.path + "\\data\\x.dat", MODE_READ), b(dir.path + "/data/./x.dat", MODE_READ);
    EXPECT_TRUE(a.IsOpen());
    EXPECT_TRUE(b.IsOpen());
}

TEST(AtomicFileStream, OldFileSurvivesUntilCommit) {
    TempDir dir;
    dir.Write("level.dat", "old");
    {
        AtomicFileStream s(dir / "level.dat");
        ASSERT_TRUE(s.IsOpen());
        s.Write("new", 3);
        EXPECT_EQ(dir.Read("level.dat"), "old");
    } // abandoned: nothing changes, the temporary file is gone
    EXPECT_EQ(dir.Read("level.dat"), "old");
    // Exactly one entry, level.dat itself, may be left; counting finds a leftover temporary file
    // in this folder whatever its name.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()),
        1);
    AtomicFileStream s(dir / "level.dat");
    s.Write("new", 3);
    EXPECT_TRUE(s.Commit());
    EXPECT_EQ(dir.Read("level.dat"), "new");
    // A commit works once; the second has nothing left to put in place.
    EXPECT_FALSE(s.Commit());
}

TEST(ProgramPath, FolderRuleAndNormalisation) {
    // The last folder is dropped when its name ends in Debug or Release: RELEASE and MyDebug
    // count, Releases does not, and Debug/Release goes as a pair. In the last case g cancels one
    // "..", and the other two stay.
    struct Case {
        const char* exe;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/g/x/Debug/vantor", "images\\tiles.igf", "/g/x/images/tiles.igf"},
        {"/g/x/Debug/vantor", "", "/g/x"},
        {"/g/x/Debug/vantor", "data//x.dat", "/g/x/data/x.dat"},
        {"/g/x/Debug/vantor", "data\\..\\x.dat", "/g/x/x.dat"},
        {"/g/x/Release/vantor", "\\data/level1.dat", "/g/x/data/level1.dat"},
        {"/g/x/vantor", "a/./b/", "/g/x/a/b"},
        {"/g/x/RELEASE/vantor", "x", "/g/x/x"},
        {"/g/x/Debug/Release/vantor", "x", "/g/x/x"},
        {"/g/x/Releases/vantor", "x", "/g/x/Releases/x"},
        {"/g/MyDebug/vantor", "x", "/g/x"},
        {"/g/vantor", "../../../x", "/../../x"},
    };
    for (const Case& c : cases) {
        SetProgramExecutablePath(c.exe);
        EXPECT_EQ(MakePath(c.name), c.expected) << c.exe << " + " << c.name;
    }
    SetProgramExecutablePath("/g/x/Debug/vantor");
    EXPECT_EQ(ProgramPath("data\\level%d.dat", 3), "/g/x/data/level3.dat");
    EXPECT_EQ(ProgramFolder(), "/g/x");
    std::string longName(5000, 'n');
    // The formatted name is cut to 2999 characters before the folder is put in front, so the whole
    // path is 3004 characters long.
    EXPECT_EQ(ProgramPath("%s", longName.c_str()), "/g/x/" + std::string(2999, 'n'));
    SetProgramExecutablePath("");

    // The rules with Windows paths and separator.
    EXPECT_EQ(ProgramFolderOf("C:\\Games\\X\\Release\\vantor.exe"), "C:\\Games\\X\\");
    EXPECT_EQ(NormalizePath("C:\\Games\\X\\data\\..\\x.dat", '\\'), "C:\\Games\\X\\x.dat");
    EXPECT_EQ(NormalizePath("C:\\Games\\X\\", '\\'), "C:\\Games\\X");
    EXPECT_EQ(NormalizePath("plain", '\\'), "plain");
    EXPECT_EQ(NormalizePath("a\\..\\..\\b", '\\'), "a\\..\\..\\b"); // the first component stays
}

TEST(WADFileSystem, SearchesFoldersInOrder) {
    TempDir dir;
    dir.Write("data/N", "in data");
    dir.Write("second/N", "in second");
    dir.Write("second/M", "only second");
    CWADFileSystem fs;
    DebugCapture capture;
    EXPECT_FALSE(fs.OpenFile("N").IsOpen());
    // Without any folder the result is a closed stream and this message, which differs from the
    // one for a file that was not found.
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{
                                   "CWADFileSystem::OpenFile  No Source given when trying to open N\n\n"});
    fs.AddSourceFolder(dir / "data");
    fs.AddSourceFolder(dir / "second/");
    // Both folders hold N, and the one added first wins. M is then found in the second, whose
    // trailing slash must do no harm.
    FileStream n = fs.OpenFile("N");
    ASSERT_TRUE(n.IsOpen());
    std::string line;
    n.ReadLine(line);
    EXPECT_EQ(line, "in data");
    EXPECT_TRUE(fs.OpenFile("M").IsOpen());
    // Drops the earlier message, as the comparison below is with the complete list.
    capture.Clear();
    EXPECT_FALSE(fs.OpenFile("nothing").IsOpen());
    EXPECT_EQ(capture.Lines(),
              std::vector<std::string>{"CWADFileSystem::OpenFile  File not found nothing\n\n"});

    // The empty folder tries the name alone.
    CWADFileSystem bare;
    bare.AddSourceFolder("");
    EXPECT_TRUE(bare.OpenFile(dir / "data\\N").IsOpen());
}

TEST(ByteBuffer, CheckedAccessReportsOutOfRange) {
    ByteBuffer b(3);
    DebugCapture capture;
    // Valid indexes are 0 to 2. A read outside gives 0 and reports the index and the size instead
    // of touching memory.
    EXPECT_EQ(b.ByteAt(3), 0);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ByteBuffer::ByteAt Index zu hoch (3 > 3)\n"});
    EXPECT_TRUE(b.SetByteAt(2, 9));
    EXPECT_EQ(b.ByteAt(2), 9);
    EXPECT_FALSE(b.SetByteAt(5, 1));
    char out[4];
    // Three bytes from offset 1 would end at 4, beyond the size of 3, so the copy is refused as a
    // whole. Two bytes end exactly at 3 and are allowed.
    EXPECT_FALSE(b.CopyOut(1, out, 3));
    EXPECT_TRUE(b.CopyOut(1, out, 2));
}
