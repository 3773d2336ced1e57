/*
 * Checks how CLevel reads and writes level files by feeding it files built byte by byte, among
 * them cut, oversized and contradictory ones. Bytes assembles the chunks, the fixture writes them
 * to a folder made for the running test, and LoadLevelFile turns them into a tile map and the
 * pendingUnits list, which the tests then inspect. Saving is checked by comparing the bytes of the
 * written file with the expected ones. The damaged cases share one rule: what can be read is kept,
 * and a bad chunk does not cost the rest of the file.
 */
#include "GameTestSupport.h"

#include "framework/Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Builds level files byte by byte.
struct Bytes {
    std::vector<uint8_t> b;
    // Low byte first, whatever the byte order of the machine: U16(0x0102) appends 02 01. U32 keeps
    // the same order.
    Bytes& U16(uint16_t v) {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8);
        return *this;
    }
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // Copies the bit pattern without rounding, so a position can be compared byte for byte after a
    // save.
    Bytes& F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    // A chunk is a 16-bit id, a 32-bit length and the data. The length is taken from the cells
    // passed in, not from w * h, so a test can declare 3 x 1000 and still hand over four cells: 12
    // + 16 = 28 bytes.
    Bytes& Map(int32_t w, int32_t h, const std::vector<int32_t>& cells) {
        U16(1).U32(12 + 4 * static_cast<uint32_t>(cells.size())).U32(0).U32(w).U32(h);
        for (int32_t c : cells)
            U32(static_cast<uint32_t>(c));
        return *this;
    }
    Bytes& Unit(int32_t type, int32_t startX, float x, float y, int32_t hp = 1, int32_t group = 0,
                int32_t e1 = 0, int32_t e2 = 0, int32_t e3 = 0, int32_t e4 = 0, int32_t pickup = 0,
                uint32_t flags = 0) {
        // Twelve fields of four bytes make the 48. Their order matters to the truncation test:
        // bytes cut from the end take flags first, then pickup, extra4 and extra3.
        U16(2).U32(48).U32(type).U32(startX).F32(x).F32(y).U32(hp).U32(group);
        U32(e1).U32(e2).U32(e3).U32(e4).U32(pickup).U32(flags);
        return *this;
    }
};

class LevelFileTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vantor_levelfile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an interrupted run may have left, since a stray file would upset the entry
        // count in the failed save test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const Bytes& bytes) {
        std::string p = (dir / name).string();
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a loader opens it.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.b.data()), bytes.b.size());
        return p;
    }
    static std::vector<uint8_t> Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

} // namespace

TEST_F(LevelFileTest, MapOnlyGivesAnEmptyLevelOfThatSize) {
    TestLevel level(1, 1);
    // An active unit from before the load, to show that loading empties units as well as
    // pendingUnits.
    level.units.push_back(CreateUnit(3));
    // Cells are stored row by row: 31 has index 5 = 1 * 3 + 2, which is column 2 of row 1.
    ASSERT_TRUE(level.LoadLevelFile(Write("a.dat", Bytes().Map(3, 2, {0, 1, 2, 3, 4, 31}))));
    EXPECT_EQ(level.width, 3);
    EXPECT_EQ(level.height, 2);
    EXPECT_EQ(level.GetTile(2, 1), 31);
    EXPECT_EQ(level.GetTile(3, 1), 0); // outside
    EXPECT_TRUE(level.units.empty());
    EXPECT_TRUE(level.pendingUnits.empty());
}

TEST_F(LevelFileTest, UnitsSortedStablyUnknownTypesAndChunksSkipped) {
    Bytes b;
    b.Map(2, 2, {0, 0, 0, 0});
    // Comes first in the file but has the largest startX, so sorting must move it to the back.
    b.Unit(3, 300, 160, 10, 7);
    b.Unit(15, 10, 0, 0); // no such unit: skipped
    b.U16(3).U32(10);     // unknown chunk of 10 bytes: skipped whole
    for (int i = 0; i < 10; ++i)
        b.b.push_back(0xEE);
    b.Unit(5, 100, 150, 20, 1, 2); // same startX as the next: file order kept
    b.Unit(17, 100, 150, 0, 1, 3);
    b.Unit(21, 50, 140, 40, 1, 0, 1); // tooth: Init runs after the fields are read
    TestLevel level;
    ASSERT_TRUE(level.LoadLevelFile(Write("b.dat", b)));
    std::vector<std::pair<int, int>> got;
    for (CUnit* u : level.pendingUnits)
        got.push_back({u->type, u->startX});
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{21, 50}, {5, 100}, {17, 100}, {3, 300}}));
    CUnit* enemy = level.pendingUnits.back();
    EXPECT_EQ(enemy->hp, 7);
    EXPECT_FLOAT_EQ(enemy->x, 160);
    EXPECT_FLOAT_EQ(enemy->y, 10);
    CUnit* tooth = level.pendingUnits.front();
    // The record holds no sprite and its flags are 0, so both values checked here come from Init.
    EXPECT_EQ(tooth->sprite, 52);
    EXPECT_EQ(tooth->flags, CUnit::BehindTiles);
}

TEST_F(LevelFileTest, TruncatedDataReadsAsZero) {
    Bytes b;
    b.Map(2, 2, {5, 6, 7, 8});
    // The cut leaves the low two bytes of the third cell, 07 00. A value that is only partly there
    // must read as 0, not as 7.
    b.b.resize(b.b.size() - 6); // the last cell and a half are missing
    TestLevel level;
    level.LoadLevelFile(Write("c.dat", b));
    EXPECT_EQ(level.GetTile(0, 0), 5);
    EXPECT_EQ(level.GetTile(1, 0), 6);
    EXPECT_EQ(level.GetTile(0, 1), 0);
    EXPECT_EQ(level.GetTile(1, 1), 0);

    Bytes u;
    u.Map(1, 1, {2});
    u.Unit(3, 40, 160, 33, 9, 4, 1, 2, 3, 4, 5, 6);
    u.b.resize(u.b.size() - 16); // extra3 onwards missing
    level.LoadLevelFile(Write("d.dat", u));
    ASSERT_EQ(level.pendingUnits.size(), 1u);
    CUnit* e = level.pendingUnits.front();
    EXPECT_EQ(e->group, 4);
    EXPECT_EQ(e->extra2, 2);
    EXPECT_EQ(e->extra3, 0);
    EXPECT_EQ(e->flags, 0u);

    // A header without data ends the file.
    Bytes h;
    h.Map(1, 1, {9});
    // Unlike the shortened record above, a chunk with no data at all creates no unit.
    h.U16(2).U32(48);
    level.LoadLevelFile(Write("e.dat", h));
    EXPECT_EQ(level.GetTile(0, 0), 9);
    EXPECT_TRUE(level.pendingUnits.empty());
}

TEST_F(LevelFileTest, ImpossibleMapSizesAreRefusedAndTheOldMapStays) {
    struct Case {
        // Covers negative sizes, products too large for 32 bits, and 4001 x 4000, one column more
        // than the largest map allowed.
        int32_t w, h;
    } cases[] = {{-1, 5}, {5, -1}, {100000, 100000}, {4001, 4000}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        TestLevel level(2, 1);
        level.SetTile(1, 0, 3);
        Bytes b;
        b.U16(1).U32(12).U32(0).U32(c.w).U32(c.h); // claims a huge map, holds no cells
        b.Unit(3, 5, 160, 10);
        Nuvo::DebugCapture capture;
        // A refused map is reported through the debug output, not through the return value, which
        // stays true.
        ASSERT_TRUE(level.LoadLevelFile(Write("f.dat", b)));
        EXPECT_EQ(level.width, 2) << c.w << "x" << c.h;
        EXPECT_EQ(level.GetTile(1, 0), 3);
        EXPECT_EQ(level.pendingUnits.size(), 1u); // the rest of the file still loads
        EXPECT_TRUE(capture.Contains("CLevel::LoadLevel")) << c.w;
    }
    // Zero sizes are valid: a map without cells, whose other size is kept and saved again.
    TestLevel level(2, 2);
    level.LoadLevelFile(Write("g.dat", Bytes().Map(0, 5, {})));
    EXPECT_EQ(level.width, 0);
    EXPECT_EQ(level.height, 5);
    EXPECT_EQ(level.GetTile(0, 0), 0);
    ASSERT_TRUE(level.SaveLevelFile((dir / "g2.dat").string()));
    // With no cells to count, the height of 5 can survive only if the size itself is stored.
    EXPECT_EQ(Read((dir / "g2.dat").string()), Bytes().Map(0, 5, {}).b);
}

// An 18-byte file that declares the largest map allowed gets no more cells than it holds: the map
// is cut to the rows present, with a message.
TEST_F(LevelFileTest, MapLargerThanTheBytesPresentIsCut) {
    Bytes b;
    b.U16(1).U32(12).U32(0).U32(4000).U32(4000);
    TestLevel level(2, 1);
    Nuvo::DebugCapture capture;
    ASSERT_TRUE(level.LoadLevelFile(Write("k.dat", b)));
    // No row has any data, so the 16 million declared cells must not be allocated.
    EXPECT_EQ(level.data.size(), 0u);
    EXPECT_TRUE(capture.Contains("holds only 0"));

    Bytes c;
    c.Map(3, 1000, {1, 2, 3, 4}); // four cells of a 3 x 1000 map: two rows, the rest zero
    level.LoadLevelFile(Write("l.dat", c));
    EXPECT_EQ(level.width, 3);
    EXPECT_EQ(level.height, 2);
    // Four cells at width 3 fill row 0 and begin row 1. The row count is rounded up, so the fourth
    // cell is kept at (0, 1).
    EXPECT_EQ(level.GetTile(0, 1), 4);
    EXPECT_EQ(level.GetTile(1, 1), 0);
}

// Positions far outside anything drawable (or beyond the int range) are brought back on load.
TEST_F(LevelFileTest, FarUnitPositionsAreHeldToADrawableRange) {
    Bytes b;
    b.Map(1, 1, {0});
    // 3e9 and 5e9 lie beyond the 32-bit int range, so converting them to pixels unchecked would be
    // undefined. The rising startX values fix which unit is at the front and at the back below.
    b.Unit(3, 5, 3e38f, -3e9f);
    b.Unit(3, 6, -5e9f, 1e10f);
    b.Unit(3, 7, 150, 40);
    TestLevel level;
    ASSERT_TRUE(level.LoadLevelFile(Write("m.dat", b)));
    ASSERT_EQ(level.pendingUnits.size(), 3u);
    for (const CUnit* u : level.pendingUnits) {
        EXPECT_LE(std::abs(u->x), CUnit::kMaxPosition);
        EXPECT_LE(std::abs(u->y), CUnit::kMaxPosition);
        const tHitBox box = u->GetHitBox(); // in whole pixels without overflow
        EXPECT_LE(box.left, box.right);
    }
    EXPECT_FLOAT_EQ(level.pendingUnits.front()->y, -CUnit::kMaxPosition);
    EXPECT_FLOAT_EQ(level.pendingUnits.back()->x, 150);
}

TEST_F(LevelFileTest, ChunkLengthBeyondTheFileIsNotAllocated) {
    Bytes b;
    b.Map(1, 1, {4});
    b.U16(2).U32(0xFFFFFFF0u).U32(3).U32(0); // a unit chunk claiming 4 GB, holding 8 bytes
    TestLevel level;
    ASSERT_TRUE(level.LoadLevelFile(Write("h.dat", b)));
    EXPECT_EQ(level.GetTile(0, 0), 4);
    // The eight bytes present are type 3 and startX 0, enough for a unit despite the false length.
    ASSERT_EQ(level.pendingUnits.size(), 1u);
    EXPECT_EQ(level.pendingUnits.front()->type, 3);
}

TEST_F(LevelFileTest, MissingFileKeepsTheMapAndDropsTheUnits) {
    TestLevel level(3, 1);
    level.SetTile(2, 0, 7);
    level.pendingUnits.push_back(CreateUnit(3));
    EXPECT_FALSE(level.LoadLevelFile((dir / "nothing.dat").string()));
    EXPECT_EQ(level.GetTile(2, 0), 7);
    EXPECT_TRUE(level.pendingUnits.empty());
}

TEST_F(LevelFileTest, SaveThenLoadGivesIdenticalBytes) {
    // The units are already in startX order, and the two at 20 rely on the stable sort; otherwise
    // the saved order would differ. Fractions, negative values and a tile above 127 are included
    // to catch a narrowed field.
    Bytes b;
    b.Map(3, 2, {0, 1, 2, 31, 130, 4});
    b.Unit(17, 0, 80, 0);
    b.Unit(3, 20, 160, 33.5f, 2, 1, 0, 1, 0, 0, 2, 1);
    b.Unit(9, 20, 161, -4, 3, 1, 6, 0, 2, 0, 0, 4);
    b.Unit(8, 500, 160, 45, 20, 0, 0, -3, 3, 2, 0, 0);
    std::string original = Write("i.dat", b);
    TestLevel level;
    ASSERT_TRUE(level.LoadLevelFile(original));
    std::string copy = (dir / "j.dat").string();
    ASSERT_TRUE(level.SaveLevelFile(copy));
    EXPECT_EQ(Read(copy), b.b);
}

TEST_F(LevelFileTest, FailedSaveReportsAndKeepsTheOldFile) {
    TestLevel level(2, 2);
    Nuvo::DebugCapture capture;
    EXPECT_FALSE(level.SaveLevelFile((dir / "no" / "such" / "folder.dat").string()));
    // The target is a folder: the new file cannot replace it.
    fs::create_directories(dir / "taken.dat" / "x");
    // The folder contains x, so it cannot be removed or replaced as an empty one could.
    EXPECT_FALSE(level.SaveLevelFile((dir / "taken.dat").string()));
    EXPECT_TRUE(fs::is_directory(dir / "taken.dat" / "x"));
    EXPECT_TRUE(capture.Contains("CLevel::SaveLevel"));
    // No temporary files are left behind.
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    // The one entry is taken.dat. A leftover temporary file or a newly created "no" folder would
    // raise the count.
    EXPECT_EQ(entries, 1);
}
