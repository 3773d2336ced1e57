// Pixel formats, ImageData access and the conversion grid, and palettes.
#include "Common/Grafik/ImageData.h"
#include "Common/Grafik/Palette.h"
#include "GfxTestUtil.h"

using namespace Nuvo::Graphic;
using gfxtest::Logged;

// Rows are rounded up to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes, 9 pixels of
// 1 bit take 2. Formats below 8 bits report 0 bytes per pixel, so row sizes have to come from the
// bits. X1R5G5B5 reports 15 bits although it occupies 2 bytes. The unmapped format 10 gives zeros,
// yet CreateData is still expected to succeed.
TEST(PixelFormat, MappingsAndRowSizes) {
    struct Case {
        PixelFormat f;
        int bits, bytes, width, line;
        bool alpha;
    } cases[] = {
        {PF_P8, 8, 1, 5, 5, false},
        {PF_A1R5G5B5, 16, 2, 5, 10, true},
        {PF_X1R5G5B5, 15, 2, 5, 10, false},
        {PF_R5G6B5, 16, 2, 5, 10, false},
        {PF_R8G8B8, 24, 3, 5, 15, false},
        {PF_X8R8G8B8, 32, 4, 5, 20, false},
        {PF_A8R8G8B8, 32, 4, 5, 20, true},
        {PF_A8, 8, 1, 5, 5, true},
        {PF_A4R4G4B4, 16, 2, 5, 10, true},
        {PF_P4, 4, 0, 5, 3, false},
        {PF_P1, 1, 0, 9, 2, false},
        {PF_P2, 2, 0, 5, 2, false},
        {10, 0, 0, 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(BitsPerPixel(c.f), c.bits);
        EXPECT_EQ(BytesPerPixel(c.f), c.bytes);
        EXPECT_EQ(HasAlpha(c.f), c.alpha);
        ImageData d;
        ASSERT_TRUE(d.CreateData(c.width, 2, c.f));
        EXPECT_EQ(d.GetBytesPerLine(), c.line);
        EXPECT_EQ(d.pitch, c.line);
    }
    // The way back from depth to format is not one to one: 16 picks R5G6B5 and 32 picks the
    // variant without alpha. An unknown depth such as 12 gives 0.
    const std::pair<int, PixelFormat> depths[] = {{1, PF_P1},      {2, PF_P2},        {4, PF_P4},
                                                  {8, PF_P8},      {15, PF_X1R5G5B5}, {16, PF_R5G6B5},
                                                  {24, PF_R8G8B8}, {32, PF_X8R8G8B8}, {12, 0}};
    for (auto [depth, format] : depths)
        EXPECT_EQ(FormatFromDepth(depth), format) << depth;
}

// Palette size follows the index width, 256 entries for 8 bits and 4 for 2 bits. Repeated
// CreateData calls on one object replace the previous buffer and palette, down to no entries for
// R5G6B5.
TEST(ImageData, CreateGivesZeroedMemoryAndPaletteByFormat) {
    ImageData d;
    ASSERT_TRUE(d.CreateData(3, 2, PF_P8));
    EXPECT_TRUE(d.OwnsData());
    EXPECT_EQ(d.palette.GetCount(), 256);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.data[i], 0);
    // The explicit pitch of 8 pads the rows, so the data size is 8 * 2 = 16. The packed size
    // ignores it: 3 pixels of 2 bits fit in one byte per row, giving 2.
    ASSERT_TRUE(d.CreateData(3, 2, PF_P2, 8));
    EXPECT_EQ(d.palette.GetCount(), 4);
    EXPECT_EQ(d.pitch, 8);
    EXPECT_EQ(d.GetDataSize(), 16);
    EXPECT_EQ(d.GetPackedSize(), 2);
    ASSERT_TRUE(d.CreateData(3, 2, PF_R5G6B5));
    EXPECT_EQ(d.palette.GetCount(), 0);
}

TEST(ImageData, PixelAccessOutsideReadsTheFirstPixel) {
    ImageData d;
    d.CreateData(4, 3, PF_R5G6B5);
    reinterpret_cast<uint16_t*>(d.data)[0] = 0x1234;
    // With 4 pixels per row, element 5 is the pixel at (1, 1).
    reinterpret_cast<uint16_t*>(d.data)[5] = 0xF81F;
    // x is checked by itself: (9, 0) must not run on into a later row, although that address would
    // still lie inside the buffer.
    EXPECT_EQ(d.GetPixelAddress(9, 0), d.data);
    EXPECT_EQ(d.GetPixelAddress(-1, 1), d.data);
    EXPECT_EQ(d.GetPixel(9, 9), 0x1234u);
    EXPECT_EQ(d.GetPixel(1, 1), 0xF81Fu);
    // R5G6B5 has no alpha, so the ARGB form reports the pixel as opaque, with full red and blue
    // expanded to 255.
    EXPECT_EQ(d.GetPixelARGB(1, 1), 0xFFFF00FFu);
}

TEST(ImageData, CopiesArePackedAndOwnTheirMemory) {
    uint8_t foreign[2 * 8] = {1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 0, 0, 0, 0};
    ImageData view;
    // The wrapped rows are 8 bytes apart but hold 3 pixels. The copy closes the gap, so pixel (2,
    // 1) moves from byte 10 to byte 5.
    view.SetData(3, 2, 8, PF_P8, foreign);
    EXPECT_FALSE(view.OwnsData());
    ImageData copy(view);
    EXPECT_TRUE(copy.OwnsData());
    EXPECT_EQ(copy.pitch, 3);
    EXPECT_EQ(copy.GetPixel(2, 1), 6u);
    // Self-assignment has to keep the pixels; an assignment that released its own buffer first
    // would have nothing left to copy.
    copy = copy;
    EXPECT_EQ(copy.GetPixel(0, 1), 4u);
}

TEST(ImageData, ChannelExpansionAndWidening) {
    EXPECT_EQ(Expand5(31), 255u);
    // 16 * 255 / 31 is 131.6 and is cut to 131. Repeating the high bits instead would give 132, so
    // the two methods must not be mixed.
    EXPECT_EQ(Expand5(16), 131u);
    EXPECT_EQ(Expand5(1), 8u);
    EXPECT_EQ(Widen5To6(31), 63u);
    // Widening repeats the top bit in the new low bit: 16 << 1 | 16 >> 4 is 33.
    EXPECT_EQ(Widen5To6(16), 33u);
    EXPECT_EQ(Widen5To6(0), 0u);
    ImageData d;
    d.CreateData(1, 1, PF_A4R4G4B4);
    // Four-bit channels repeat their digit, so 8, F, 3, 1 become 88, FF, 33, 11.
    reinterpret_cast<uint16_t*>(d.data)[0] = 0x8F31;
    EXPECT_EQ(d.GetPixelARGB(0, 0), 0x88FF3311u);
    d.CreateData(1, 1, PF_A1R5G5B5);
    // With the top bit clear the pixel is transparent, but its red of 31 is still expanded and
    // kept.
    reinterpret_cast<uint16_t*>(d.data)[0] = 0x7C00;
    EXPECT_EQ(d.GetPixelARGB(0, 0), 0x00FF0000u);
}

namespace {

// One source pixel converted into one target pixel.
struct ConversionCase {
    const char* name;
    PixelFormat from, to;
    // Raw pixel value in the layout of the source format, as is the expected value in that of the
    // target.
    uint32_t source;
    bool keyed;
    // Given as 24-bit RGB, not in the source format: 0xFF00FF matches the 555 pixel 0x7C1F.
    uint32_t key;
    uint32_t expected;
};

// Writes the first pixel byte by byte, low byte first. The minimum of 1 makes a format that
// reports 0 bytes per pixel still store one byte.
void Store(ImageData& d, uint32_t v) {
    for (int i = 0; i < std::max(1, BytesPerPixel(d.format)); ++i)
        d.data[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads the bytes directly, so the expected values are checked without relying on GetPixel.
uint32_t Fetch(const ImageData& d) {
    uint32_t v = 0;
    for (int i = 0; i < std::max(1, BytesPerPixel(d.format)); ++i)
        v |= static_cast<uint32_t>(d.data[i]) << (8 * i);
    return v;
}

} // namespace

// Narrowing keeps the top bits of a channel: 0xFF8008 becomes red 31, green 32, blue 1, which is
// 0xFC01 in 565. A target with alpha is opaque unless the pixel matches the key. 0x1234 gains the
// top bit and becomes 0x9234, while the keyed 0x7C1F keeps its colour bits with that bit clear.
TEST(ImageData, ConversionRules) {
    // A8 as a source is coverage, and its result depends on the target: a nonzero value gives
    // white in 555, magenta 0xF81F in 565, and white carrying the value as alpha in ARGB. As a
    // target, A8 takes the source alpha, or 255 and 0 for opaque and keyed pixels. An A1 pixel
    // with a clear alpha bit stays transparent, whatever the key says.
    const ConversionCase cases[] = {
        {"555 green 31 widened", PF_X1R5G5B5, PF_R5G6B5, 0x03E0, false, 0, 0x07E0},
        {"555 green 16 widened", PF_X1R5G5B5, PF_R5G6B5, 0x0200, false, 0, 0x0420},
        {"565 drops a green bit", PF_R5G6B5, PF_X1R5G5B5, 0xFFFF, false, 0, 0x7FFF},
        {"565 magenta", PF_R5G6B5, PF_X1R5G5B5, 0xF81F, false, 0, 0x7C1F},
        {"555 to 24 expands", PF_X1R5G5B5, PF_R8G8B8, 0x4210, false, 0, 0x838383},
        {"555 opaque into A1", PF_X1R5G5B5, PF_A1R5G5B5, 0x1234, false, 0, 0x9234},
        {"555 keyed pixel into A1", PF_X1R5G5B5, PF_A1R5G5B5, 0x7C1F, true, 0xFF00FF, 0x7C1F},
        {"555 other pixel keyed into A1", PF_X1R5G5B5, PF_A1R5G5B5, 0x1234, true, 0xFF00FF, 0x9234},
        {"555 into A4R4G4B4", PF_X1R5G5B5, PF_A4R4G4B4, 0x7FFF, false, 0, 0xFFFF},
        {"24 keeps top bits into 565", PF_R8G8B8, PF_R5G6B5, 0xFF8008, false, 0, 0xFC01},
        {"24 into A8R8G8B8 opaque", PF_R8G8B8, PF_A8R8G8B8, 0x123456, false, 0, 0xFF123456},
        {"32 keyed into A8R8G8B8", PF_X8R8G8B8, PF_A8R8G8B8, 0x00FF00FF, true, 0xFF00FF, 0x00FF00FF},
        {"32 into A8 is 255", PF_X8R8G8B8, PF_A8, 0x123456, false, 0, 255},
        {"32 key into A8 is 0", PF_X8R8G8B8, PF_A8, 0xFF00FF, true, 0xFF00FF, 0},
        {"A8R8G8B8 into A8 gives alpha", PF_A8R8G8B8, PF_A8, 0x7F123456, false, 0, 0x7F},
        {"A8 coverage into 555", PF_A8, PF_X1R5G5B5, 5, false, 0, 0x7FFF},
        {"A8 zero into 555", PF_A8, PF_X1R5G5B5, 0, false, 0, 0},
        {"A8 coverage into 565", PF_A8, PF_R5G6B5, 9, false, 0, 0xF81F},
        {"A8 coverage into ARGB", PF_A8, PF_A8R8G8B8, 0x80, false, 0, 0x80FFFFFF},
        {"A1 without alpha bit not keyed into ARGB", PF_A1R5G5B5, PF_A8R8G8B8, 0x7C1F, true, 0xFF00FF,
         0x00FF00FF},
        {"A1 keyed pixel into ARGB", PF_A1R5G5B5, PF_A8R8G8B8, 0xFC1F, true, 0xFF00FF, 0x00FF00FF},
        {"A1 opaque other into ARGB", PF_A1R5G5B5, PF_A8R8G8B8, 0xFFFF, true, 0xFF00FF, 0xFFFFFFFF},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageData src, dst;
        src.CreateData(1, 1, c.from);
        Store(src, c.source);
        dst.CreateData(1, 1, c.to);
        // The target is created beforehand, since ConvertInto takes the wanted format from it.
        ASSERT_TRUE(src.ConvertInto(&dst, c.keyed, c.key));
        EXPECT_EQ(Fetch(dst), c.expected);
    }
}

TEST(ImageData, PalettedSourcesGoThroughTheirPalette) {
    ImageData src;
    src.CreateData(2, 1, PF_P8);
    // Entry 3 repeats the colour of the 24-bit case in the grid, so both routes into 565 must give
    // 0xFC01.
    src.palette.SetColor(3, 255, 128, 8);
    src.palette.SetColor(4, 255, 0, 255);
    src.data[0] = 3;
    src.data[1] = 4;
    ImageData dst;
    dst.CreateData(2, 1, PF_R5G6B5);
    ASSERT_TRUE(src.ConvertInto(&dst));
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFC01u);
    EXPECT_EQ(dst.GetPixel(1, 0), 0xF81Fu);

    // Keyed into alpha: the key index (the first with that exact colour) becomes transparent and
    // takes the replacement colour.
    dst.CreateData(2, 1, PF_A8R8G8B8);
    ASSERT_TRUE(src.ConvertInto(&dst, true, 0xFF00FF, 0, 0, 0, 0, 0x00112233));
    // Index 3 misses the key and comes out opaque; index 4 takes the replacement with its alpha
    // byte of 0.
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFFFF8008u);
    EXPECT_EQ(dst.GetPixel(1, 0), 0x00112233u);

    ImageData p4;
    p4.CreateData(3, 1, PF_P4);
    // The high nibble is the left pixel: 0x12 holds indices 1 and 2, and 0x30 holds index 3
    // followed by an unused nibble. Into P8 the indices are carried over rather than the colours.
    p4.data[0] = 0x12;
    p4.data[1] = 0x30;
    ImageData p8;
    p8.CreateData(3, 1, PF_P8);
    ASSERT_TRUE(p4.ConvertInto(&p8));
    EXPECT_EQ(p8.data[0], 1);
    EXPECT_EQ(p8.data[1], 2);
    EXPECT_EQ(p8.data[2], 3);

    ImageData p1;
    p1.CreateData(2, 1, PF_P1);
    p1.palette.SetColor(1, 255, 255, 255);
    // The highest bit is pixel 0, so 0x40 selects entry 1, set to white above, for the second
    // pixel.
    p1.data[0] = 0x40; // pixel 1 set
    ImageData out;
    out.CreateData(2, 1, PF_X1R5G5B5);
    ASSERT_TRUE(p1.ConvertInto(&out));
    EXPECT_EQ(out.GetPixel(0, 0), 0u);
    EXPECT_EQ(out.GetPixel(1, 0), 0x7FFFu);
}

// A refused conversion reports failure and logs a line, and the source stays usable.
TEST(ImageData, ConversionRefusalsAndMessages) {
    Nuvo::DebugCapture capture;
    ImageData src, dst;
    src.CreateData(2, 2, PF_R5G6B5);
    dst.CreateData(2, 2, PF_R8G8B8);
    EXPECT_FALSE(src.ConvertInto(&dst));
    // The numbers are the PixelFormat values: 4 is R5G6B5 and 5 is R8G8B8. This pair is refused
    // although X1R5G5B5 to 24 bits is supported.
    EXPECT_TRUE(Logged(capture, "ImageData::ConvertInto missing conversion code from 4 to 5"));
    EXPECT_FALSE(src.ConvertInto(nullptr));
    EXPECT_TRUE(Logged(capture, "ImageData::ConvertInto no targetdata"));
    EXPECT_EQ(src.ConvertTo(PF_R8G8B8), nullptr);
    EXPECT_TRUE(Logged(capture, "ImageData::ConvertTo Unsupported Conversion 4 to 5.\n"));
    EXPECT_FALSE(src.ConvertSelfTo(PF_P8, 0, true, 0xFF00FF));
    // The brackets show the keyed flag and the key in hexadecimal.
    EXPECT_TRUE(Logged(capture, "ImageData::ConvertSelfTo Unsupported Conversion 4 to 1 (1,ff00ff)"));
    EXPECT_EQ(src.format, PF_R5G6B5);
    src.GetPixel(0, 0);
    ImageData p4;
    p4.CreateData(2, 2, PF_P4);
    p4.GetPixel(0, 0);
    EXPECT_TRUE(Logged(capture, "ImageData::GetPixel unsupported format 11\n"));
}

TEST(ImageData, ConvertSelfTo) {
    ImageData d;
    d.CreateData(2, 1, PF_R5G6B5);
    reinterpret_cast<uint16_t*>(d.data)[0] = 0xF81F;
    uint8_t* before = d.data;
    // Converting to the format already present succeeds without reallocating, so pointers into the
    // data stay valid.
    EXPECT_TRUE(d.ConvertSelfTo(PF_R5G6B5));
    EXPECT_EQ(d.data, before);

    // Wrapped memory is detached into owned memory of the new format; the foreign pixels stay.
    uint16_t foreign[2] = {0xF81F, 0xFFFF};
    ImageData view;
    view.SetData(2, 1, 0, PF_R5G6B5, foreign);
    // The key matches neither pixel, yet it is remembered in colorKey as the RGB value passed in.
    ASSERT_TRUE(view.ConvertSelfTo(PF_X1R5G5B5, 0, true, 0x123456));
    EXPECT_TRUE(view.OwnsData());
    EXPECT_EQ(view.format, PF_X1R5G5B5);
    EXPECT_EQ(view.GetPixel(0, 0), 0x7C1Fu);
    EXPECT_EQ(view.GetPixel(1, 0), 0x7FFFu);
    EXPECT_EQ(view.colorKey, 0x123456u);
    EXPECT_EQ(foreign[0], 0xF81F);
}

TEST(Palette, FindColorExactFirstThenNearest) {
    Palette p;
    // One step away in blue (49 against 0x30 = 48) and at a lower index, so a search stopping at a
    // near match would return 3.
    p.SetColor(3, 16, 32, 49);
    p.SetColor(7, 16, 32, 48);
    EXPECT_EQ(p.FindColor(0x102030), 7);
    // Nearest: entry 5 at summed distance 3, entry 6 at the same distance: the lower index wins.
    Palette q(8);
    // The filler colour is 300 steps from 0x646464 and cannot compete with the two candidates.
    for (int i = 0; i < 8; ++i)
        q.SetColor(i, 200, 200, 200);
    q.SetColor(5, 100, 100, 103);
    q.SetColor(6, 100, 103, 100);
    EXPECT_EQ(q.FindColor(0x646464), 5);
    // 314 steps away is still found, 315 is not.
    Palette s(2);
    s.SetColor(0, 250, 250, 250);
    // Entry 0 is 250 + 250 + 5 = 505 steps away from the wanted blue.
    s.SetColor(1, 0, 59, 255);
    EXPECT_EQ(s.FindColor(0x000000 | 255), 1); // distance 59 to entry 1
    Palette t(2);
    t.SetColor(0, 255, 255, 255);
    t.SetColor(1, 255, 59, 0); // 314 away from black
    EXPECT_EQ(t.FindColor(0x000000), 1);
    t.SetColor(1, 255, 60, 0); // 315 away
    // Without a close enough entry the result is 0, which a caller cannot tell from a match on
    // entry 0. The empty palette gives 0 as well.
    EXPECT_EQ(t.FindColor(0x000000), 0);
    EXPECT_EQ(Palette(0).FindColor(0x123456), 0);
}

TEST(Palette, BoundsGreyRampAndMessages) {
    Nuvo::DebugCapture capture;
    Palette p;
    // Valid indices end at 255. A read outside returns 0 and a write returns false, both with a
    // log line.
    EXPECT_EQ(p.Red(256), 0);
    EXPECT_TRUE(Logged(capture, "Palette::Red Index out of bounds (256 > 256)"));
    EXPECT_FALSE(p.SetColor(300, 1, 2, 3));
    EXPECT_TRUE(Logged(capture, "Palette::SetColor Index out of bounds (300>256)\n"));
    Palette empty(0);
    // An empty palette gives its own message instead of the bounds message, even for index 0.
    EXPECT_EQ(empty.Green(0), 0);
    EXPECT_TRUE(Logged(capture, "Fehler: Palette.GetGreen Keine Palette da."));
    EXPECT_FALSE(empty.SetColor(0, 1, 2, 3));
    EXPECT_TRUE(Logged(capture, "Fehler: Palette.SetColor Keine Palette da."));
    EXPECT_EQ(Palette::GreyRamp(256).Red(128), 128);
    // Sixteen entries spread over 0 to 255 lie 255 / 15 = 17 apart.
    EXPECT_EQ(Palette::GreyRamp(16).Blue(1), 17);
    Palette copy(p);
    EXPECT_TRUE(copy.Equals(p));
    // Changing the copy must leave the original as it was, so the two compare unequal afterwards.
    copy.SetColor(0, 1, 1, 1);
    EXPECT_FALSE(copy.Equals(p));
}

TEST(Palette, FileForms) {
    gfxtest::TempDir dir;
    Nuvo::DebugCapture capture;
    Palette p;
    for (int i = 0; i < 256; ++i)
        p.SetColor(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7);
    ASSERT_TRUE(p.Save(dir.File("a.pal").c_str()));
    const auto bytes = gfxtest::ReadBytes(dir.File("a.pal"));
    // Six header bytes followed by 256 * 3 colour bytes.
    ASSERT_EQ(bytes.size(), 774u);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 8);
    // The size of the colour block, stored low byte first.
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 768);
    // Starts with 2 entries, so loading has to replace the size along with the colours.
    Palette loaded(2);
    ASSERT_TRUE(loaded.Load(dir.File("a.pal").c_str()));
    EXPECT_TRUE(loaded.Equals(p));

    // Six bits per channel: nothing loaded, old entries kept, still true.
    auto wrong = bytes;
    wrong[1] = 6;
    gfxtest::WriteBytes(dir.File("b.pal"), wrong);
    Palette kept(2);
    kept.SetColor(1, 9, 9, 9);
    EXPECT_TRUE(kept.Load(dir.File("b.pal").c_str()));
    EXPECT_EQ(kept.GetCount(), 2);
    EXPECT_EQ(kept.Red(1), 9);
    EXPECT_TRUE(Logged(capture, "Fehler: Palette.Load Wrong Paletteformat."));

    // A headerless 768-byte file, and missing files.
    gfxtest::WriteBytes(dir.File("c.pal"), std::vector<uint8_t>(bytes.begin() + 6, bytes.end()));
    Palette raw(0);
    ASSERT_TRUE(raw.LoadPAL(dir.File("c.pal").c_str()));
    EXPECT_TRUE(raw.Equals(p));
    const std::string missing = dir.File("missing.pal");
    EXPECT_FALSE(raw.Load(missing.c_str()));
    EXPECT_TRUE(Logged(capture, "Fehler: Palette.Load Could'nt load " + missing + "."));
    EXPECT_FALSE(raw.LoadPAL(missing.c_str()));
    EXPECT_TRUE(Logged(capture, "Fehler: Palette.LoadPAL Could'nt load " + missing + "."));
}

TEST(ImageData, BulkSixteenBitConversionsFollowTheChannelRules) {
    ImageData src, dst;
    src.CreateData(256, 128, PF_X1R5G5B5);
    // 256 * 128 pixels hold each 15-bit value once. Indexing the buffer straight through works
    // because the rows have no padding.
    for (int i = 0; i < 32768; ++i) reinterpret_cast<uint16_t*>(src.data)[i] = static_cast<uint16_t>(i);
    dst.CreateData(256, 128, PF_R5G6B5);
    ASSERT_TRUE(src.ConvertInto(&dst));
    for (uint32_t p = 0; p < 32768; ++p) {
        // Red moves up one bit to make room for the sixth green bit: 0x0200 has green 16, widened
        // to 33, giving 0x0420.
        const uint32_t expected = (p >> 10 & 31) << 11 | Widen5To6(p >> 5 & 31) << 5 | (p & 31);
        ASSERT_EQ(reinterpret_cast<uint16_t*>(dst.data)[p], expected) << p;
    }
    ImageData back;
    back.CreateData(256, 128, PF_X1R5G5B5);
    ASSERT_TRUE(dst.ConvertInto(&back));
    // Widening adds a low green bit and narrowing drops it again, so the round trip returns the
    // exact input.
    for (uint32_t p = 0; p < 32768; ++p) ASSERT_EQ(reinterpret_cast<uint16_t*>(back.data)[p], p) << p;
}
