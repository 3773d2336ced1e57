/*
 * Checks the level tool's two directions, Dump from file bytes to text and Build from text to
 * bytes, mostly by comparing bytes after a round trip. The helpers assemble level files by hand: a
 * file is a row of chunks, each a 16-bit id, a 32-bit length and that many bytes of payload. Text
 * that Build accepts is also written to disk and loaded through the game's own level loader, so
 * tool and game have to agree on the format.
 */
#include "GameTestSupport.h"

#include "tools/leveltool/LevelText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Takes ints so that the tables below need no casts; each value is cut to its low 8 bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list)
        v.push_back(static_cast<uint8_t>(b));
    return v;
}

// Appends the low byte first, whatever the host's byte order: 0x43200000 becomes 00 00 20 43.
void AppendU32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back((x >> (8 * i)) & 0xFF);
}

// Builds a whole unit chunk: id 2, length 48, then twelve 32-bit values (type, startX, x, y, seven
// ints, flags), 12 * 4 = 48. x comes in as raw bits so that a test can pass a NaN or a negative
// zero exactly.
std::vector<uint8_t> UnitChunk(int32_t type, uint32_t xBits, int32_t flags) {
    std::vector<uint8_t> v = Bytes({2, 0, 48, 0, 0, 0});
    AppendU32(v, static_cast<uint32_t>(type));
    AppendU32(v, static_cast<uint32_t>(-7)); // startX
    AppendU32(v, xBits);
    float y = 33.3f;
    uint32_t yBits;
    std::memcpy(&yBits, &y, 4);
    AppendU32(v, yBits);
    // Seven different values, -3000 to 3000 in steps of 1000, so that two swapped fields would
    // change the text.
    for (int i = 0; i < 7; ++i)
        AppendU32(v, static_cast<uint32_t>(i * 1000 - 3000));
    AppendU32(v, static_cast<uint32_t>(flags));
    return v;
}

} // namespace

TEST(LevelTool, DumpThenBuildGivesTheSameBytes) {
    std::vector<std::vector<uint8_t>> files;
    // A map with runs, units of known and unknown types, odd floats, an unknown chunk, a short
    // unit chunk and a dangling tail.
    std::vector<uint8_t> f = Bytes({1, 0, 36, 0, 0, 0, 9, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0});
    // Six tiles for the 6 x 1 map: 12 bytes for reserved, width and height plus 6 * 4 give the
    // length of 36 in the chunk header.
    for (int v : {0, 0, 0, 0, 31, -5})
        AppendU32(f, static_cast<uint32_t>(v));
    // The x bits are 160, a NaN with a payload bit, negative zero and 0.1. Each has to come back
    // bit for bit, which a plain decimal print would not ensure for the NaN.
    for (auto chunk : {UnitChunk(3, 0x43200000, 1), UnitChunk(15, 0x7FC00001, 0),
                       UnitChunk(99, 0x80000000, 7), UnitChunk(21, 0x3DCCCCCD, -1)})
        f.insert(f.end(), chunk.begin(), chunk.end());
    // Chunk 3 with three bytes, a unit chunk of 4 bytes instead of 48, and last a header with id 1
    // and length 0, too short for a map.
    auto odd = Bytes({3, 0, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC, 2, 0, 4, 0, 0, 0, 1, 2, 3, 4, 1, 0, 0, 0, 0, 0});
    f.insert(f.end(), odd.begin(), odd.end());
    files.push_back(f);
    files.push_back({});
    files.push_back(Bytes({1, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})); // 0 x 0 map
    files.push_back(Bytes({2, 0, 0xFF, 0xFF, 0, 0, 1, 2}));                          // length past the end

    for (const auto& file : files) {
        std::string text = leveltool::Dump(file);
        std::vector<uint8_t> back;
        std::string error;
        ASSERT_TRUE(leveltool::Build(text, back, error)) << error << "\n" << text;
        EXPECT_EQ(back, file) << text;
    }
    // The round trip alone would also pass if all of it were dumped as hex, so these lines pin the
    // readable form: runs as value*count, a type name where there is one, else the number, and
    // flags of -1 as 0xFFFFFFFF.
    std::string text = leveltool::Dump(files[0]);
    EXPECT_NE(text.find("map 6 1 reserved 9"), std::string::npos) << text;
    EXPECT_NE(text.find("0*4 31 -5"), std::string::npos) << text;
    EXPECT_NE(text.find("unit CEnemy -7 160 33.3 -3000"), std::string::npos) << text;
    EXPECT_NE(text.find("unit 15 "), std::string::npos) << text;
    EXPECT_NE(text.find("0xFFFFFFFF"), std::string::npos) << text;
}

// Build has to return false for each text and name a line in the error; which line it names is not
// compared. A run is value*count, so "1*2 3*2" is four tiles for a row of two.
TEST(LevelTool, BuildReportsBadLines) {
    const char* bad[] = {
        "map 3 1\n1 2\n",     // short row
        "map 2 2\n1 2\n",     // missing row
        "map 2 1\n1*2 3*2\n", // long row
        "unit CNothing 0 0 0 1 0 0 0 0 0 0 0\n",
        "unit CEnemy 0 0 0 1 0 0 0 0 0 0\n", // 11 values
        "unit CEnemy 0 x 0 1 0 0 0 0 0 0 0\n",
        "chunk 3 abc\n",
        "wall 1 2\n",
        "map 4001 4000\n", // larger than the game loads: refused before anything is written
        "map 100000000 1\n0*100000000\n",
    };
    for (const char* text : bad) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(leveltool::Build(text, out, error)) << text;
        EXPECT_NE(error.find("line "), std::string::npos) << text;
    }
}

// A map without columns that claims two billion rows stays a hex chunk in the text: dumping it does
// not write a line per row, and building it back gives the same bytes.
TEST(LevelTool, DumpOfAHugeEmptyMapStaysShort) {
    // The last four bytes are the height, 0x77359400 = 2000000000. With a width of 0 the map has
    // no cells, so the 12 bytes of payload fit and a check of the cell count alone would let it
    // through.
    const std::vector<uint8_t> file = {1, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x94, 0x35, 0x77};
    const std::string text = leveltool::Dump(file);
    EXPECT_LT(text.size(), 1000u);
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(leveltool::Build(text, back, error)) << error;
    EXPECT_EQ(back, file);
}

// Numbers with a leading zero are decimal; "0x" is hexadecimal.
TEST(LevelTool, LeadingZeroIsDecimal) {
    std::vector<uint8_t> a, b;
    std::string error;
    // Read as octal, 010 would be 8 and the bytes would differ from those of the second text. The
    // unit line repeats the check for a unit's number.
    ASSERT_TRUE(leveltool::Build("map 2 1\n010 0x10\nunit 3 010 0 0 1 0 0 0 0 0 0 0\n", a, error)) << error;
    ASSERT_TRUE(leveltool::Build("map 2 1\n10 16\nunit 3 10 0 0 1 0 0 0 0 0 0 0\n", b, error)) << error;
    EXPECT_EQ(a, b);
}

TEST(LevelTool, HandWrittenTextLoadsIntoTheWorld) {
    const char* text = "# a tiny level\n"
                       "map 4 2\n"
                       "0 0*2 31\n"
                       "2*4\n"
                       "unit CSaveSpot 80 160 0 1 0 0 0 0 0 0 0\n"
                       "unit CEnemy 40 160 30 1 0 0 1 0 0 2 0x1\n";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(leveltool::Build(text, bytes, error)) << error;
    auto path = std::filesystem::temp_directory_path() / "vantor_leveltool_tiny.dat";
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before the level reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TestLevel level;
    ASSERT_TRUE(level.LoadLevelFile(path.string()));
    std::filesystem::remove(path);
    EXPECT_EQ(level.width, 4);
    EXPECT_EQ(level.GetTile(3, 0), 31);
    EXPECT_EQ(level.GetTile(2, 1), 2);
    ASSERT_EQ(level.pendingUnits.size(), 2u);
    // The enemy stands second in the text but first among the pending units; its startX is 40, the
    // save spot's is 80.
    CUnit* enemy = level.pendingUnits.front();
    EXPECT_EQ(enemy->type, CUnit::TYPE_ENEMY);
    EXPECT_EQ(enemy->extra2, 1);
    EXPECT_EQ(enemy->pickup, 2);
    EXPECT_EQ(enemy->flags, CUnit::HoldScroll);
}

TEST(LevelTool, ShippedLevelsRoundTripAndLoad) {
    for (int n = 1; n <= 4; ++n) {
        std::string path = std::string(VANTOR_SOURCE_DIR) + "/data/level" + std::to_string(n) + ".dat";
        std::ifstream in(path, std::ios::binary);
        // A level file that cannot be opened is skipped, so the test also passes without the data.
        if (!in) continue;
        std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        std::vector<uint8_t> back;
        std::string error;
        ASSERT_TRUE(leveltool::Build(leveltool::Dump(file), back, error)) << error;
        EXPECT_EQ(back, file) << path;
        TestLevel level;
        ASSERT_TRUE(level.LoadLevelFile(path));
        EXPECT_EQ(level.height, 13) << path;
        EXPECT_GT(level.width, 22) << path;
        EXPECT_FALSE(level.pendingUnits.empty()) << path;
    }
}
