// The drawing context's primitives and area operations beyond the plain copy.
#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "GfxTestUtil.h"

#include <memory>

using namespace Nuvo::Graphic;
using gfxtest::Bytes;
using gfxtest::Logged;

// Draws on a 10 x 10 image through a context and reads single pixels back. The shapes build on
// each other, so their order matters: the colour replaced near the end is that of the circle drawn
// before it.
TEST(Context, PixelsLinesAndShapes) {
    Image image(10, 10, 32);
    ContextDescriptor c(image);
    EXPECT_FALSE(c.IsDisabled());
    c.PutPixel(1, 1, 0x123456);
    EXPECT_EQ(c.GetPixel(1, 1), 0x123456u);
    EXPECT_EQ(image.GetPixel(1, 1), 0x123456u); // a view: the image changes at once
    c.SetClip(2, 2, 7, 7);
    c.PutPixel(1, 1, 0xFFFFFF);
    EXPECT_EQ(image.GetPixel(1, 1), 0x123456u);
    EXPECT_EQ(c.GetPixel(1, 1), 0u); // outside the clip
    // Four times -1 lifts the clip; the drawing below needs the whole image again.
    c.SetClip(-1, -1, -1, -1);
    c.Box(0, 0, 10, 10, 0);
    c.Line(0, 0, 5, 2, 0xFF);
    EXPECT_EQ(c.GetPixel(2, 1), 0xFFu);
    // Position, then size: columns 0 to 3 and rows 5 to 7. (3, 7) is therefore the far corner, and
    // (1, 6) lies inside and stays empty.
    c.Rectangle(0, 5, 4, 3, 0xAA);
    EXPECT_EQ(c.GetPixel(3, 7), 0xAAu);
    EXPECT_EQ(c.GetPixel(1, 6), 0u);
    // The radius counts inclusively: with 2, the pixels at 5 + 2 and 5 - 2 are still painted.
    c.FilledCircle(5, 5, 2, 0x10);
    EXPECT_EQ(c.GetPixel(5, 5), 0x10u);
    EXPECT_EQ(c.GetPixel(7, 5), 0x10u);
    EXPECT_EQ(c.GetPixel(5, 3), 0x10u);
    c.Circle(5, 5, 4, 0x20);
    EXPECT_EQ(c.GetPixel(9, 5), 0x20u);
    EXPECT_EQ(c.GetPixel(1, 5), 0x20u);
    // The colour is found although its top byte is 0xFF. The result tells whether anything
    // matched: nothing was drawn in 0x777777, so the second call returns false.
    EXPECT_TRUE(c.ReplaceColor(0xFF000020, 0x30));
    EXPECT_EQ(c.GetPixel(9, 5), 0x30u);
    EXPECT_FALSE(c.ReplaceColor(0xFF777777, 0x30));

    // Half-way blend: each channel moves (new - old) * alpha >> 8.
    c.PutPixel(0, 9, 0x000000);
    // From black, 0xFF * 128 >> 8 = 0x7F, 0x80 gives 0x40 and 0x40 gives 0x20. Alpha 0 then leaves
    // the pixel as it is.
    c.PutPixelAlpha(0, 9, 0xFF8040, 128);
    EXPECT_EQ(c.GetPixel(0, 9), 0x7F4020u);
    c.PutPixelAlpha(0, 9, 0xFFFFFF, 0);
    EXPECT_EQ(c.GetPixel(0, 9), 0x7F4020u);
    c.AntialiasedLine(0, 0, 9, 3, 0xFFFFFF);
    EXPECT_EQ(c.GetPixel(9, 3), 0xFFFFFFu);

    // A context without pixels ignores drawing and reads as 0.
    ContextDescriptor disabled;
    disabled.PutPixel(0, 0, 1);
    EXPECT_EQ(disabled.GetPixel(0, 0), 0u);
}

TEST(Context, SubByteAndPalettedContexts) {
    Image image(9, 2, 4);
    Palette palette(16);
    palette.SetColor(5, 200, 100, 50);
    ContextDescriptor c(image, &palette);
    EXPECT_EQ(c.MapColor(0xC86432), 5u);
    // Two pixels share a byte, the left one in the high half, and both ends of the line are drawn.
    // Pixel 1 makes byte 0 into 0x05, pixels 2 and 3 fill byte 1, and pixel 6 is the high half of
    // byte 3, 0x50.
    c.HLine(1, 6, 0, 0xC86432);
    EXPECT_EQ(image.GetData()[0], 0x05);
    EXPECT_EQ(image.GetData()[1], 0x55);
    EXPECT_EQ(image.GetData()[3], 0x50);
    // Reading goes back through the palette and returns the colour, not the index 5.
    EXPECT_EQ(c.GetPixel(6, 0), 0xC86432u);
    Nuvo::DebugCapture capture;
    ContextDescriptor bad;
    bad.SetData(1, 1, 4, PF_A4R4G4B4 + 100, image.GetData());
    EXPECT_TRUE(Logged(capture, "ContextDescriptor: unknown depth 0"));
}

TEST(Context, KeyedAlphaAddAndTintedCopies) {
    Image src(3, 1, 16), dst(3, 1, 16);
    src.PutPixel(0, 0, 0xF81F);
    src.PutPixel(1, 0, 0xFFFF);
    src.PutPixel(2, 0, 0x0000);
    ContextDescriptor from(src), to(dst);
    to.Box(0, 0, 3, 1, 0x0000FF);
    // The key is given as a 24-bit colour and matches the 16-bit pixel 0xF81F. That pixel keeps
    // the blue below it, 0x001F, while the black source pixel is copied like any other.
    from.CopyAreaKeyed(0, 0, 3, 1, 0, 0, 0xFF00FF, &to);
    EXPECT_EQ(dst.GetPixel(0, 0), 0x001Fu);
    EXPECT_EQ(dst.GetPixel(1, 0), 0xFFFFu);
    EXPECT_EQ(dst.GetPixel(2, 0), 0x0000u);

    to.Box(0, 0, 3, 1, 0x000000);
    from.CopyAreaAlpha(1, 0, 1, 1, 0, 0, 255, &to);
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFFFFu);
    from.CopyAreaAlpha(1, 0, 1, 1, 1, 0, 0, &to); // alpha 0 draws nothing
    EXPECT_EQ(dst.GetPixel(1, 0), 0u);

    Image a(1, 1, 32), b(1, 1, 32);
    a.PutPixel(0, 0, 0x00F08010);
    b.PutPixel(0, 0, 0x00208020);
    ContextDescriptor ca(a), cb(b);
    // Each channel is added by itself and stops at 0xFF: 0xF0 + 0x20 and 0x80 + 0x80 would
    // overflow, 0x10 + 0x20 gives 0x30.
    ca.CopyAreaAdd(0, 0, 1, 1, 0, 0, &cb);
    EXPECT_EQ(b.GetPixel(0, 0), 0x00FFFF30u);
    // Each channel is multiplied by the tint and shifted down by 8: 0xF0 * 0x80 >> 8 = 0x78. The
    // result replaces the old pixel and is not added to it.
    ca.CopyAreaTinted(0, 0, 1, 1, 0, 0, 0x00808080, &cb);
    EXPECT_EQ(b.GetPixel(0, 0), 0x00784008u);
    ca.CopyAreaAddKeyed(0, 0, 1, 1, 0, 0, 0xF08010, &cb); // the only pixel is the key
    EXPECT_EQ(b.GetPixel(0, 0), 0x00784008u);
}

TEST(Context, ScaledKeyedCompressedAndAlphaMask) {
    Image src(2, 1, 16), dst(4, 2, 16);
    src.PutPixel(0, 0, 0x1111);
    src.PutPixel(1, 0, 0xF81F);
    ContextDescriptor from(src), to(dst);
    // Source size first, then target position and size. Each source pixel covers a 2 x 2 block;
    // the right one is the key, so columns 2 and 3 stay black.
    from.CopyAreaScaledKeyed(2, 1, 0, 0, 4, 2, 0xFF00FF, &to);
    EXPECT_EQ(dst.GetPixel(1, 1), 0x1111u);
    EXPECT_EQ(dst.GetPixel(2, 0), 0u);

    // Three-state runs: 1 opaque, 1 translucent (blended by the mask), 2 transparent.
    Image row(4, 1, 32), out(4, 1, 32), maskImage(4, 1, 8);
    for (int x = 0; x < 4; ++x)
        row.PutPixel(x, 0, 0x00FFFFFF);
    maskImage.PutPixel(1, 0, 255);
    // The first two bytes are the number of entries in the row, low byte first. In each entry the
    // top two bits are the kind and the rest the length: 0x41 is one translucent pixel, 0x82 two
    // transparent ones.
    const std::vector<uint8_t> runs = {3, 0, 0x01, 0x41, 0x82};
    ContextDescriptor r(row), o(out), m(maskImage);
    r.CopyAreaCompressed(0, 0, 4, 1, 0, 0, runs.data(), &m, &o);
    EXPECT_EQ(out.GetPixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(out.GetPixel(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(out.GetPixel(2, 0), 0u);
    // Without a run list and a mask the call has to come back without reading through either
    // pointer.
    r.CopyAreaCompressed(0, 0, 4, 1, 0, 0, nullptr, nullptr, &o);

    Image coverage(2, 1, 8), page(2, 1, 16);
    coverage.PutPixel(0, 0, 255);
    coverage.PutPixel(1, 0, 0);
    ContextDescriptor cov(coverage), pg(page);
    // The mask holds only coverage, the colour comes from the call: 255 paints it in full, 0
    // leaves the page alone.
    cov.DrawAlphaMask(0, 0, 2, 1, 0, 0, 0xFFFFFF, &pg);
    EXPECT_EQ(page.GetPixel(0, 0), 0xFFFFu);
    EXPECT_EQ(page.GetPixel(1, 0), 0u);
}

TEST(Context, ConversionsAndImages) {
    Image src(2, 2, 16);
    src.PutPixel(1, 1, 0xF81F);
    ContextDescriptor c(src);
    // The conversion returns a new context, which the caller has to delete. Going from 5-6-5 to
    // 5-5-5 moves red down one bit, so 0xF81F becomes 0x7C1F.
    std::unique_ptr<ContextDescriptor> converted(c.ConvertToDepth(15));
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->GetDirectPixel(1, 1), 0x7C1Fu);
    EXPECT_EQ(converted->GetDepth(), 15);
    Nuvo::DebugCapture capture;
    // An unsupported target format gives null and a message in the log.
    EXPECT_EQ(c.ConvertToFormat(PF_R8G8B8), nullptr);
    EXPECT_TRUE(Logged(capture, "ContextDescriptor::ConvertTo: ConvertInto failed"));
    std::unique_ptr<Image> whole(c.ToImage());
    EXPECT_EQ(whole->GetPixel(1, 1), 0xF81Fu);
    // The 2 x 2 area starts at (1, 1) and reaches past the source. Only its first pixel exists
    // there; the others come out as 0.
    std::unique_ptr<Image> part(c.CopyToImage(1, 1, 2, 2));
    EXPECT_EQ(part->GetPixel(0, 0), 0xF81Fu);
    EXPECT_EQ(part->GetPixel(1, 1), 0u);
    ContextDescriptor attached;
    EXPECT_FALSE(attached.AttachImage(nullptr));
    EXPECT_TRUE(attached.AttachImage(&src));
    EXPECT_EQ(attached.GetData(), src.GetData()); // a view, not a copy
    // Unlike attaching, copying a context gives the copy pixel memory of its own.
    ContextDescriptor copy(attached);
    EXPECT_NE(copy.GetData(), src.GetData());
    EXPECT_EQ(copy.GetDirectPixel(1, 1), 0xF81Fu);
}

TEST(PutImage, InvalidRunListDrawsOpaqueWithADiagnostic) {
    gfxtest::TempDir dir;
    // A 2 x 2 sprite whose list covers only one row.
    Bytes file;
    file.u8(5).u8(16).u32(1).u16(2).u16(2).u32(0xF81F).u16(0xF81F).u16(1).u16(2).u16(0xF81F);
    // Three bytes of run list: one row with a single entry, where the sprite has two rows.
    file.u32(3).raw({1, 0, 0x00});
    gfxtest::WriteBytes(dir.File("s.igf"), file.v);
    // The capture has to exist before Load, which writes the message.
    Nuvo::DebugCapture capture;
    Image sprite;
    sprite.Load(dir.File("s.igf").c_str());
    EXPECT_TRUE(capture.Contains("CompressList does not fit the Image"));
    MemoryPage page(2, 2, 16);
    ASSERT_TRUE(sprite.PutImage(&page, 0, 0, PUT_AUTO));
    // 0xF81F is the sprite's transparent colour, so finding it on the page shows that the sprite
    // was drawn opaque.
    EXPECT_EQ(page.GetPixel(0, 0), 0xF81Fu);
    EXPECT_EQ(page.GetPixel(1, 1), 0xF81Fu);
}

TEST(Context, ScaledMaskedTintedAndRotatedCopies) {
    Image src(1, 1, 32), dst(2, 2, 32), maskImage(1, 1, 8);
    src.PutPixel(0, 0, 0x808080);
    maskImage.PutPixel(0, 0, 255);
    ContextDescriptor from(src), to(dst), mask(maskImage);
    from.CopyAreaScaledMasked(1, 1, 0, 0, 2, 2, 255, mask, &to);
    // The mask removes the top byte, so only the colour is compared.
    EXPECT_EQ(dst.GetPixel(1, 1) & 0xFFFFFF, 0x808080u);
    // 0x80 * 0x80 >> 8 = 0x40 in each channel, which replaces the 0x808080 left by the masked
    // copy.
    from.CopyAreaScaledTinted(1, 1, 0, 0, 2, 2, 0x000000, 0x808080, &to);
    EXPECT_EQ(dst.GetPixel(0, 1) & 0xFFFFFF, 0x404040u);

    // A quarter turn (clockwise on the screen) of [[A, B], [C, D]] about its centre: [[C, A], [D, B]].
    Image square(2, 2, 32), turned(2, 2, 32);
    square.PutPixel(0, 0, 0xA);
    square.PutPixel(1, 0, 0xB);
    square.PutPixel(0, 1, 0xC);
    square.PutPixel(1, 1, 0xD);
    ContextDescriptor q(square), t(turned);
    // The first two arguments are the point on the target where the source's centre lands. With y
    // pointing down, a positive angle turns clockwise.
    q.CopyAreaRotated(1, 1, 3.14159265f / 2, 1.0f, 1.0f, &t);
    EXPECT_EQ(turned.GetPixel(0, 0), 0xCu);
    EXPECT_EQ(turned.GetPixel(1, 0), 0xAu);
    EXPECT_EQ(turned.GetPixel(0, 1), 0xDu);
    EXPECT_EQ(turned.GetPixel(1, 1), 0xBu);
    // Unturned and unscaled it is a plain copy; the keyed form skips the key.
    Image same(2, 2, 32);
    ContextDescriptor s(same);
    // Colour B is the key here, so its place on the empty target stays 0.
    q.CopyAreaRotatedKeyed(1, 1, 0.0f, 1.0f, 1.0f, 0xB, &s);
    EXPECT_EQ(same.GetPixel(0, 0), 0xAu);
    EXPECT_EQ(same.GetPixel(1, 0), 0u);
    EXPECT_EQ(same.GetPixel(1, 1), 0xDu);
    // Scaled twice as large, the top-left source pixel covers a 2 x 2 block.
    Image big(4, 4, 32);
    ContextDescriptor b(big);
    // The centre is now (2, 2), the middle of the 4 x 4 target, so the doubled picture fills it
    // exactly and B starts at column 2.
    q.CopyAreaRotated(2, 2, 0.0f, 2.0f, 2.0f, &b);
    EXPECT_EQ(big.GetPixel(1, 1), 0xAu);
    EXPECT_EQ(big.GetPixel(2, 1), 0xBu);
    EXPECT_EQ(big.GetPixel(3, 3), 0xDu);
}
