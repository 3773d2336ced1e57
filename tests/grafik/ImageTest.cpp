// Images: run lists, the IGF file, sub-images, depth conversion, damaged files.
#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "Common/Grafik/ImageData.h"
#include "GfxTestUtil.h"
#include "framework/MemoryStream.h"

#include <cstring>

using namespace Nuvo::Graphic;
using gfxtest::Bytes;
using gfxtest::CountLogged;
using gfxtest::Logged;

namespace {

// Takes a copy, so a list can be compared after the image has been changed or converted.
std::vector<uint8_t> ListOf(const Image& image) {
    return std::vector<uint8_t>(image.GetRunList(), image.GetRunList() + image.GetRunListSize());
}

// One row of `width` 16-bit pixels, `transparent` marking the key colour.
Image Row16(const std::vector<bool>& transparent) {
    // The key is passed as RGB and stored as 0xF81F at this depth, the value written for the
    // transparent pixels below.
    Image image(static_cast<int>(transparent.size()), 1, 16);
    image.SetTransparentColor(0xFF00FF);
    for (size_t x = 0; x < transparent.size(); ++x)
        image.PutPixel(static_cast<int>(x), 0, transparent[x] ? 0xF81F : 0x1234);
    return image;
}

} // namespace

// A row starts with a 16-bit count of its run bytes, low byte first. In a run byte the top bit
// marks transparent pixels and the low 7 bits give the length, with 0 meaning the whole row. Row 0
// is therefore 01 00 80, and row 1 is 03 00 01 81 01: one opaque, one transparent, one opaque.
TEST(Image, RunListBytes) {
    Image image(3, 2, 16);
    image.SetTransparentColor(0xFFFF00FF);
    EXPECT_EQ(image.GetTransparentColor(), 0xF81Fu);
    for (int x = 0; x < 3; ++x)
        image.PutPixel(x, 0, 0xF81F);
    image.PutPixel(0, 1, 0x1111);
    image.PutPixel(1, 1, 0xF81F);
    image.PutPixel(2, 1, 0x2222);
    // With false, Compress works out the size without building a list.
    EXPECT_EQ(image.Compress(false), 8);
    EXPECT_EQ(image.GetRunList(), nullptr);
    EXPECT_EQ(image.Compress(true), 8);
    EXPECT_EQ(ListOf(image), (std::vector<uint8_t>{0x01, 0x00, 0x80, 0x03, 0x00, 0x01, 0x81, 0x01}));

    // A run holds at most 127 pixels, so longer ones are split: 200 opaque pixels become 0x7F and
    // 0x49 (127 + 73), and 100 transparent ones become 0xE4 (0x80 + 100). A row of one kind takes
    // a single byte however wide it is.
    const struct {
        const char* name;
        int opaque, transparent;
        std::vector<uint8_t> runs;
    } rows[] = {
        {"300 opaque is one whole-row run", 300, 0, {0x00}},
        {"200 opaque + 100 transparent", 200, 100, {0x7F, 0x49, 0xE4}},
        {"254 opaque, then 1", 254, 1, {0x7F, 0x7F, 0x81}},
        {"255 opaque, then 1", 255, 1, {0x7F, 0x7F, 0x01, 0x81}},
        {"127 opaque + 127 transparent", 127, 127, {0x7F, 0xFF}},
        {"all transparent", 0, 130, {0x80}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<bool> row(r.opaque, false);
        row.insert(row.end(), r.transparent, true);
        Image img = Row16(row);
        img.Compress(true);
        std::vector<uint8_t> expected(r.runs.size() + 2, 0);
        // The low byte of the row count is enough, as these rows have at most four run bytes.
        expected[0] = static_cast<uint8_t>(r.runs.size());
        std::copy(r.runs.begin(), r.runs.end(), expected.begin() + 2);
        EXPECT_EQ(ListOf(img), expected);
        EXPECT_TRUE(Image::ValidRunList(img.GetRunList(), img.GetRunListSize(), img.GetWidth(), 1));
    }
}

TEST(Image, RunListClassifiesByDepth) {
    Image rgb(2, 1, 24, 0, 0x00FF00FF);
    rgb.PutPixel(0, 0, 0xFF00FF);
    // One step of blue off the key is enough to make the pixel opaque.
    rgb.PutPixel(1, 0, 0xFF00FE);
    rgb.Compress(true);
    EXPECT_EQ(ListOf(rgb), (std::vector<uint8_t>{2, 0, 0x81, 0x01}));
    Nuvo::DebugCapture capture;
    Image four(2, 1, 4);
    four.Compress(true);
    // Both passes (counting and writing) classify every pixel.
    EXPECT_EQ(CountLogged(capture, "Fehler: Image.GetPixel Unsupported Format 4."), 4);
}

// The row counts must stay inside the list and the runs inside the width. For width 3, 0x81 0x82
// fits with 1 + 2 pixels, while 0x02 0x82 covers 4. A whole-row run after other runs is refused,
// but a row without run bytes is accepted.
TEST(Image, RunListValidation) {
    const struct {
        const char* name;
        std::vector<uint8_t> list;
        int width, height;
        bool valid;
    } cases[] = {
        {"fits", {1, 0, 0x00, 2, 0, 0x81, 0x82}, 3, 2, true},
        {"list too short for its rows", {1, 0, 0x00}, 3, 2, false},
        {"row count runs past the list", {1, 0, 0x00, 9, 0, 0x81}, 3, 2, false},
        {"runs longer than the row", {2, 0, 0x02, 0x82}, 3, 1, false},
        {"whole-row run after others", {2, 0, 0x01, 0x80}, 3, 1, false},
        {"empty rows", {0, 0, 0, 0}, 3, 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Image::ValidRunList(c.list.data(), static_cast<uint32_t>(c.list.size()), c.width, c.height),
                  c.valid)
            << c.name;
}

TEST(Image, SaveWritesTheIgfLayout) {
    gfxtest::TempDir dir;
    Image image(160, 100, 15, 0, 0x7C1F);
    image.PutPixel(0, 0, 0x1234);
    Palette palette; // 256 black entries
    const std::string file = dir.File("shot.igf");
    ASSERT_TRUE(image.Save(file.c_str(), false, &palette));
    const auto bytes = gfxtest::ReadBytes(file);
    // 14 header bytes and 160 * 100 * 2 = 32000 pixel bytes put the end of the pixels at offset
    // 32014. The 769 bytes behind them are one more than the 256 * 3 colour bytes.
    ASSERT_EQ(bytes.size(), 32783u);
    // Tag 6, depth 15, a 32-bit 1, then width 160 and height 100, each low byte first.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10),
              (std::vector<uint8_t>{0x06, 0x0F, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x00, 0x64, 0x00}));
    // The transparent colour 0x7C1F starts at offset 10 and the first pixel, 0x1234, at offset 14.
    EXPECT_EQ(bytes[10], 0x1F);
    EXPECT_EQ(bytes[11], 0x7C);
    EXPECT_EQ(bytes[14], 0x34);
    EXPECT_EQ(bytes[32014], 0);

    const struct {
        bool compressed, palette;
        uint8_t tag;
    } tags[] = {{false, false, 1}, {true, false, 5}, {false, true, 6}, {true, true, 7}};
    for (auto t : tags) {
        // The image holds a run list in all four rounds, so the tag has to follow the arguments of
        // Save: 1 for plain pixels, 5 with the list, 6 with the palette, 7 with both.
        image.Compress(true);
        ASSERT_TRUE(image.Save(file.c_str(), t.compressed, t.palette ? &palette : nullptr));
        EXPECT_EQ(gfxtest::ReadBytes(file)[0], t.tag);
    }
}

TEST(Image, SaveLoadRoundTripAndTags) {
    gfxtest::TempDir dir;
    Image sprite = Row16({false, true, true, false});
    sprite.Compress(true);
    const std::string five = dir.File("five.igf"), seven = dir.File("seven.igf");
    ASSERT_TRUE(sprite.Save(five.c_str(), true, nullptr));
    Palette palette;
    ASSERT_TRUE(sprite.Save(seven.c_str(), true, &palette));

    Image loaded;
    ASSERT_TRUE(loaded.Load(five.c_str()));
    EXPECT_EQ(loaded.GetWidth(), 4);
    EXPECT_EQ(loaded.GetDepth(), 16);
    EXPECT_EQ(loaded.GetTransparentColor(), 0xF81Fu);
    // Four pixels of 2 bytes.
    EXPECT_EQ(std::memcmp(loaded.GetData(), sprite.GetData(), 8), 0);
    EXPECT_EQ(ListOf(loaded), ListOf(sprite));

    Image withoutList;
    ASSERT_TRUE(withoutList.Load(seven.c_str()));
    EXPECT_EQ(withoutList.GetPixel(3, 0), 0x1234u);
    // A tag 7 file gives back its pixels, but no run list, although it was saved with one. A
    // caller that needs the list has to build it again with Compress.
    EXPECT_EQ(withoutList.GetRunList(), nullptr);

    // The stream form reads the same and closes the stream.
    const auto bytes = gfxtest::ReadBytes(five);
    Nuvo::IO::MemoryStream stream;
    ASSERT_TRUE(stream.Open(bytes.data(), static_cast<int64_t>(bytes.size())));
    Image fromStream(stream);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(ListOf(fromStream), ListOf(sprite));

    Nuvo::DebugCapture capture;
    const std::string missing = dir.File("missing.igf");
    Image none;
    EXPECT_FALSE(none.Load(missing.c_str()));
    EXPECT_TRUE(Logged(capture, "Error: Image.Load Could'nt load " + missing + "."));
    // Save does not create missing folders; it logs the path and returns false.
    EXPECT_FALSE(none.Save((dir.File("no/such/folder.igf")).c_str(), false, nullptr));
    EXPECT_TRUE(Logged(capture, "Fehler: Image.Save Could'nt save " + dir.File("no/such/folder.igf") + "."));
}

// Damage to the pixels leaves the image without data, while damage to the run list costs the list
// alone and keeps the pixels.
TEST(Image, DamagedFilesGiveDiagnosticsAndSafeResults) {
    gfxtest::TempDir dir;
    Nuvo::DebugCapture capture;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool hasPixels;
        bool hasList;
    };
    // Writes the 14 header bytes with transparent colour 0. The lambda returns the builder by
    // value, so the calls chained onto it do not refer to the temporary inside.
    auto header = [](uint8_t tag, uint8_t depth, uint16_t w, uint16_t h) {
        return Bytes().u8(tag).u8(depth).u32(1).u16(w).u16(h).u32(0);
    };
    // The claimed sizes have to be held against the bytes present: 65535 * 65535 pixels of 4 bytes
    // exceed 32 bits, and 4 x 4 pixels of 16 bits need 32 bytes where 31 follow. Two rows need at
    // least 4 list bytes for their counts, so a list of 3 is dropped. In the good list, 0x01 and
    // 0x81 cover exactly the 2 pixels.
    const Case cases[] = {
        {"huge size, few bytes", header(1, 32, 65535, 65535).fill(16).v, false, false},
        {"pixels cut short", header(1, 16, 4, 4).fill(31).v, false, false},
        {"unknown depth", header(1, 12, 2, 2).fill(8).v, false, false},
        {"list size beyond the file", header(5, 8, 2, 1).fill(2).u32(0x7FFFFFF0).raw({1, 0, 0}).v, true,
         false},
        {"list too short for the rows", header(5, 8, 2, 2).fill(4).u32(3).raw({1, 0, 0}).v, true, false},
        {"list runs longer than the row", header(5, 8, 2, 1).fill(2).u32(4).raw({2, 0, 0x02, 0x81}).v, true,
         false},
        {"a good list", header(5, 8, 2, 1).fill(2).u32(4).raw({2, 0, 0x01, 0x81}).v, true, true},
        {"header only", Bytes().u8(1).u8(8).v, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File("damaged.igf");
        gfxtest::WriteBytes(file, c.bytes);
        // Starts with pixels of its own, so a null pointer afterwards shows that a failed load
        // does not leave the old picture behind.
        Image image(3, 3, 8);
        image.Load(file.c_str());
        EXPECT_EQ(image.GetData() != nullptr, c.hasPixels);
        EXPECT_EQ(image.GetRunList() != nullptr, c.hasList);
    }
    // The capture spans the whole loop, so these lines may come from any of the cases above.
    EXPECT_TRUE(
        capture.Contains("Fehler: Image.Load CompressList does not fit the Image, drawn without it."));
    EXPECT_TRUE(capture.Contains("Fehler: Image.LoadAt Damaged Image (65535 x 65535, depth 32)."));
}

TEST(Image, CopiesAndImageData) {
    Image a = Row16({false, true});
    a.Compress(true);
    Image b(a);
    EXPECT_EQ(ListOf(b), ListOf(a));
    // The copy has pixels of its own, so writing to one image does not change the other.
    EXPECT_NE(b.GetData(), a.GetData());
    b = b;
    EXPECT_EQ(b.GetPixel(0, 0), 0x1234u);
    Nuvo::DebugCapture capture;
    Image empty;
    Image c(empty);
    EXPECT_TRUE(Logged(capture, "Fehler: Image::Image( const Image& image ): image.GetData()==NULL!"));

    // The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<ImageData> data(a.ToImageData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->format, PF_R5G6B5);
    EXPECT_EQ(data->GetPixel(1, 0), 0xF81Fu);
    Image back(*data);
    EXPECT_EQ(back.GetDepth(), 16);
    EXPECT_EQ(back.GetPixel(1, 0), 0xF81Fu);
    ImageData bad;
    bad.CreateData(1, 1, PF_R5G6B5);
    // The format is changed after creation, so valid pixels arrive with a format that has no
    // matching depth. The image stays empty.
    bad.format = 10;
    Image refused(bad);
    EXPECT_TRUE(Logged(capture, "Cannot create image from ImageData Format 10\n"));
    EXPECT_EQ(refused.GetData(), nullptr);
}

TEST(Image, SubImages) {
    Image sheet(4, 3, 16);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            sheet.PutPixel(x, y, static_cast<uint32_t>(0x100 * y + x + 1));
    // Columns 2 to 4 are asked for, but the sheet ends at column 3. The result keeps the full
    // width of 3.
    std::unique_ptr<Image> sub(sheet.GetSubImage(2, 1, 3, 2));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->GetWidth(), 3);
    EXPECT_EQ(sub->GetTransparentColor(), 0u);
    EXPECT_EQ(sub->GetPixel(0, 0), 0x103u);
    EXPECT_EQ(sub->GetPixel(1, 1), 0x204u);
    EXPECT_EQ(sub->GetPixel(2, 0), 0u); // overhang stays 0
    // A start at the width or height already lies outside and gives no image; an empty image gives
    // none either.
    EXPECT_EQ(sheet.GetSubImage(4, 0, 1, 1), nullptr);
    EXPECT_EQ(sheet.GetSubImage(0, 3, 1, 1), nullptr);
    EXPECT_EQ(Image().GetSubImage(0, 0, 1, 1), nullptr);
}

TEST(Image, ConvertRules) {
    const struct {
        const char* name;
        int from, to;
        uint32_t pixel, expected, transparent, expectedTransparent;
        bool palette;
    } cases[] = {
        {"8 to 16 through the grey ramp", 8, 16, 200, 0xCE59, 200, 0xCE59, true},
        {"8 to 15", 8, 15, 255, 0x7FFF, 0, 0, true},
        {"8 to 24", 8, 24, 0x10, 0x101010, 0, 0, true},
        {"15 to 16 widens green", 15, 16, 0x0200, 0x0420, 0x7C1F, 0xF81F, false},
        {"16 to 15 drops a green bit", 16, 15, 0xF81F, 0x7C1F, 0xFFFF, 0x7FFF, false},
        {"16 to 24 shifts", 16, 24, 0xFFFF, 0xF8FCF8, 0x1234, 0x1234, false},
        {"15 to 32 expands", 15, 32, 0x7FFF, 0xFFFFFF, 5, 5, false},
        {"24 to 15", 24, 15, 0xFF8008, 0x7E01, 0xFF00FF, 0xFF00FF, false},
        {"24 to 16", 24, 16, 0xFF8008, 0xFC01, 0, 0, false},
        {"32 to 24", 32, 24, 0xAA123456, 0x123456, 0, 0, false},
        {"24 to 32", 24, 32, 0x123456, 0x123456, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(2, 1, c.from, 0, c.transparent);
        // Uses the second pixel, because a wrong pixel size in source or target would not show at
        // the first.
        image.PutPixel(1, 0, c.pixel);
        ASSERT_TRUE(image.Convert(c.to, c.palette ? &Palette::GreyRamp(256) : nullptr));
        EXPECT_EQ(image.GetDepth(), c.to);
        EXPECT_EQ(image.GetPixel(1, 0), c.expected);
        EXPECT_EQ(image.GetTransparentColor(), c.expectedTransparent);
    }
    // The run list is kept.
    Image sprite = Row16({true, false});
    sprite.Compress(true);
    const auto list = ListOf(sprite);
    ASSERT_TRUE(sprite.Convert(15, nullptr));
    EXPECT_EQ(ListOf(sprite), list);
}

// A refusal returns false and leaves depth and pixels untouched. The same depth also returns
// false, but without a message, so false alone does not mean an error. The message for 15 to 4
// names the source depth, and 16 to 32 is logged twice.
TEST(Image, ConvertRefusals) {
    const struct {
        int from, to;
        const char* message;
        int times;
    } cases[] = {
        {8, 16, "Fehler: Image.Convert No Palette (8 to 16).", 1},
        {16, 32, "Fehler: Image.Convert Baustelle (16 to 32).", 2},
        {24, 8, "Fehler: Image.Convert Baustelle (24 to 8).", 1},
        {15, 8, "Fehler: Image.Convert Baustelle (15 to 8).", 1},
        {4, 8, "Fehler: Image.Convert Unsupported Format 4.", 1},
        {15, 4, "Fehler: Image.Convert Unsupported Format 15.", 1},
        {16, 16, nullptr, 0},
    };
    for (const auto& c : cases) {
        // Shows both depths in one number, such as 1632 for 16 to 32.
        SCOPED_TRACE(c.from * 100 + c.to);
        // A new capture per case keeps the line counts from adding up.
        Nuvo::DebugCapture capture;
        Image image(2, 2, c.from, 0, 3);
        image.PutPixel(0, 0, 1);
        const auto before = std::vector<uint8_t>(image.GetData(), image.GetData() + image.GetDataSize());
        EXPECT_FALSE(image.Convert(c.to, nullptr));
        EXPECT_EQ(image.GetDepth(), c.from);
        EXPECT_EQ(std::vector<uint8_t>(image.GetData(), image.GetData() + image.GetDataSize()), before);
        if (c.message)
            EXPECT_EQ(CountLogged(capture, c.message), c.times);
        else
            EXPECT_TRUE(capture.Lines().empty());
    }
}

TEST(Image, TransparentColourForms) {
    // The high byte of the colour is ignored: 0xFFFF00FF is stored as 0x7C1F at 15 bits. At 8 bits
    // the value is a palette index, kept as 5, and the grey ramp turns it back into 0x050505.
    const struct {
        int depth;
        uint32_t rgb, stored, back;
    } cases[] = {{15, 0xFFFF00FF, 0x7C1F, 0xFF00FF},
                 {16, 0xFF00FF, 0xF81F, 0xFF00FF},
                 {24, 0x123456, 0x123456, 0x123456},
                 {8, 5, 5, 0x050505}};
    for (auto c : cases) {
        Image image(1, 1, c.depth);
        image.SetTransparentColor(c.rgb);
        EXPECT_EQ(image.GetTransparentColor(), c.stored);
        EXPECT_EQ(image.GetTransparentColorRGB(&Palette::GreyRamp(256)), c.back);
    }
}

TEST(Image, CopyFromPageAndGetNewImage) {
    MemoryPage page(8, 8, 16);
    page.PutPixel(3, 4, 0xABCD);
    Image image(2, 2, 16);
    // The position is the top left corner on the page; the image keeps its own size of 2 x 2.
    EXPECT_TRUE(image.CopyFromPage(&page, 3, 4));
    EXPECT_EQ(image.GetPixel(0, 0), 0xABCDu);
    // Takes the new size from the arguments. Page pixel (3, 4) lies at (3 - 2, 4 - 3) = (1, 1) of
    // the area.
    EXPECT_TRUE(image.GetNewImage(&page, 2, 3, 3, 3));
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetPixel(1, 1), 0xABCDu);
    Nuvo::DebugCapture capture;
    EXPECT_FALSE(image.GetNewImage(nullptr, 0, 0, 1, 1));
    EXPECT_TRUE(Logged(capture, "Fehler: Image.GetNewImage No ActualPage."));
    // A page of another depth: the page keeps its pixels.
    MemoryPage page15(4, 4, 15);
    page15.PutPixel(0, 0, 0x7C1F);
    Image deep(1, 1, 16);
    // The pixels are converted to the depth of the image, from 0x7C1F to 0xF81F.
    deep.CopyFromPage(&page15, 0, 0);
    EXPECT_EQ(deep.GetPixel(0, 0), 0xF81Fu);
    EXPECT_EQ(page15.GetPixel(0, 0), 0x7C1Fu);
}

TEST(Image, BtnAndTga) {
    gfxtest::TempDir dir;
    // Width and height come first as 16-bit values, then the pixels.
    gfxtest::WriteBytes(dir.File("b.btn"), Bytes().u16(2).u16(1).u16(0x7C00).u16(0x001F).v);
    Image btn;
    ASSERT_TRUE(btn.LoadBTN(dir.File("b.btn").c_str(), 16));
    // The image has depth 15 although 16 was passed.
    EXPECT_EQ(btn.GetDepth(), 15);
    EXPECT_EQ(btn.GetPixel(1, 0), 0x1Fu);
    // The header promises 200 * 200 pixels of 2 bytes, but 2 bytes follow.
    gfxtest::WriteBytes(dir.File("short.btn"), Bytes().u16(200).u16(200).u16(1).v);
    EXPECT_FALSE(btn.LoadBTN(dir.File("short.btn").c_str(), 16));
    Nuvo::DebugCapture capture;
    EXPECT_FALSE(btn.LoadBTNAt(nullptr, 8));
    EXPECT_TRUE(Logged(capture, "Fehler: Image.LoadBTNAt No Filehandle."));

    // 2 x 2, 24 bits, a 2-entry colour map of 15-bit entries to skip, rows bottom-up.
    Bytes tga;
    tga.u8(0).u8(1).u8(2).u16(0).u16(2).u8(15).u16(0).u16(0).u16(2).u16(2).u8(24).u8(0);
    // A 15-bit entry takes 2 whole bytes, so 4 bytes have to be skipped; rounding down would shift
    // the pixels.
    tga.fill(4, 0xEE);
    tga.raw({1, 2, 3, 4, 5, 6}).raw({7, 8, 9, 10, 11, 12});
    gfxtest::WriteBytes(dir.File("a.tga"), tga.v);
    Image image;
    ASSERT_TRUE(image.LoadTGA(dir.File("a.tga").c_str()));
    EXPECT_EQ(image.GetDepth(), 24);
    // The second row in the file is the top one. Its bytes 7, 8, 9 are blue, green, red, which
    // reads as 0x090807.
    EXPECT_EQ(image.GetPixel(0, 0), 0x090807u);
    EXPECT_EQ(image.GetPixel(1, 1), 0x060504u);
    const std::string missing = dir.File("none.tga");
    EXPECT_FALSE(image.LoadTGA(missing.c_str()));
    EXPECT_TRUE(Logged(capture, "Fehler: Image.LoadTGA Could'nt load " + missing + "."));
}

TEST(Context, CopyAreaConvertsTheSourceViewOnly) {
    Image source(2, 1, 16);
    source.PutPixel(0, 0, 0xF81F);
    Image target(2, 1, 15);
    ContextDescriptor from(source), to(target);
    EXPECT_EQ(from.MapColor(0xFF00FF), 0xF81Fu);
    EXPECT_EQ(to.MapColor(0xFF00FF), 0x7C1Fu);
    from.CopyArea(0, 0, 2, 1, 0, 0, &to);
    // The view switches to the format of the target with converted pixels of its own, so it no
    // longer shows the memory of the source image, which keeps 0xF81F.
    EXPECT_EQ(from.format, PF_X1R5G5B5);
    EXPECT_EQ(target.GetPixel(0, 0), 0x7C1Fu);
    EXPECT_EQ(source.GetPixel(0, 0), 0xF81Fu);
}

TEST(Context, CopyAreaClipping) {
    Image source(4, 4, 8), target(4, 4, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.PutPixel(x, y, static_cast<uint32_t>(y * 4 + x + 1));
    ContextDescriptor from(source), to(target);
    // Column 0 is clipped away, so of the 2 x 1 area the pixel with value 2 remains and lands at x
    // = 1. Without moving the destination too, it would land at x = 0.
    from.SetClip(1, 0, 3, 3);
    from.CopyArea(0, 0, 2, 1, 0, 0, &to); // one column cut at the left: destination moves right
    EXPECT_EQ(target.GetPixel(0, 0), 0u);
    EXPECT_EQ(target.GetPixel(1, 0), 2u);
    from.CopyArea(8, 8, 2, 2, 0, 0, &to); // wholly outside
    // The source area is valid here, but the destination (9, 9) lies outside the 4 x 4 target.
    to.CopyArea(0, 0, 1, 1, 9, 9);        // target clip
    EXPECT_EQ(target.GetPixel(0, 1), 0u);

    ContextDescriptor clip(source);
    // Left and top lie outside the 4 x 4 surface and fall back to 0, while the right and bottom
    // edges come out as 2.
    clip.SetClip(5, 5, 2, 2);
    EXPECT_EQ(clip.GetClipLeft(), 0);
    EXPECT_EQ(clip.GetClipTop(), 0);
    EXPECT_EQ(clip.GetClipRight(), 2);
    EXPECT_EQ(clip.GetClipBottom(), 2);
}

TEST(Context, ViewsOfPagesAndSubByteImages) {
    MemoryPage page(8, 8, 16);
    // The view starts at the origin and covers the rest of the page, 8 - 2 by 8 - 3 pixels.
    page.SetOrigin(2, 3);
    ContextDescriptor view(page);
    EXPECT_EQ(view.width, 6);
    EXPECT_EQ(view.height, 5);
    view.PutPixel(0, 0, 0xFFFFFF);
    // With the origin back at 0, (2, 3) names the absolute position that the view wrote as (0, 0).
    page.SetOrigin(0, 0);
    EXPECT_EQ(page.GetPixel(2, 3), 0xFFFFu);

    Image nibbles(4, 2, 4);
    // Four pixels of 4 bits make a row of 2 bytes, so byte 2 starts row 1, and its high nibble 0xA
    // is the left pixel. Honouring x = 2 would read byte 3 instead.
    nibbles.GetData()[2] = 0xAB;
    ContextDescriptor sub(nibbles, 2, 1, 2, 1);
    EXPECT_EQ(sub.GetDirectPixel(0, 0), 0xAu); // row 1, but x ignored below 8 bits
}
