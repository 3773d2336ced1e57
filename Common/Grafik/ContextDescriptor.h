/*
 * Declares the surface that all lines, fills and area copies in this namespace draw on. Pixels
 * come in through a constructor, SetData, CreateData or one of the Attach calls, and drawing then
 * addresses them by coordinates within the clip. In an area copy this object is the source and the
 * `target` argument names the other side. A pair of contexts needs a common pixel format and a
 * rectangle that fits both clips, which is what the private helpers Reconcile and ClipAgainst are
 * for. The function table carries the work that differs by depth.
 */
#pragma once
// A drawing context: an ImageData with a clip rectangle and a table of per-depth primitives, so the
// same drawing code runs on an image, on a view into part of an image, or on a page's pixels.

#include <cstdint>

#include "Common/Grafik/ImageData.h"

namespace Nuvo::Graphic {

// Image and GFXPage appear below only as pointers and references, so forward declarations are
// enough. ContextDescriptor has to be declared here too, because the function table comes before
// the class and its signatures mention it.
class Image;
class GFXPage;
class ContextDescriptor;

// The per-depth primitives, chosen once when a context gets its format.
struct ContextPrimitives {
    // Every entry starts null, so the table must be filled before anything is drawn through it. A
    // `native` argument is a value already packed for the surface, while an `rgb` argument still
    // needs mapping; the two are both uint32_t, so the compiler will not notice a mix-up.
    void (*putDirect)(ContextDescriptor& c, int x, int y, uint32_t native) = nullptr;
    void (*hLine)(ContextDescriptor& c, int x1, int x2, int y, uint32_t rgb) = nullptr;
    uint32_t (*getRGB)(const ContextDescriptor& c, int x, int y) = nullptr;
    // The three pixel functions get bare addresses and no context, so they cannot check a clip or
    // a bound. The caller has to clip first and step the pointers by the right pixel size.
    void (*copyPixel)(uint8_t* dst, const uint8_t* src) = nullptr;
    void (*blendPixel)(uint8_t* dst, const uint8_t* src, int alpha) = nullptr;
    void (*maskedCopyPixel)(uint8_t* dst, const uint8_t* src, uint8_t mask) = nullptr;
    // The area and row functions read at (x, y) in `c` and write at (dstX, dstY) in `target`; the
    // two positions belong to different coordinate systems.
    void (*blendArea)(ContextDescriptor& c, int x, int y, int w, int h, int dstX, int dstY, int alpha,
                      ContextDescriptor& target) = nullptr;
    // The key is 64 bits wide so that it can hold every 32-bit colour and still have values left
    // over. For example, -1 is distinct from 0xFFFFFFFF here, which a uint32_t could not express.
    // CopyAreaMaskedKeyed takes its key in the same width.
    void (*maskRows)(ContextDescriptor& c, int x, int y, int w, int h, int dstX, int dstY, int alpha,
                     const ContextDescriptor& mask, ContextDescriptor& target, int64_t keyNative) = nullptr;
    void (*scaledMaskBlit)(ContextDescriptor& c, int srcW, int srcH, int dstX, int dstY, int dstW, int dstH,
                           int alpha, const ContextDescriptor& mask, ContextDescriptor& target) = nullptr;
    // This function takes its key as RGB, whereas keyedCopyRow and maskRows take a native key, so
    // a key cannot be passed from one to the other without mapping.
    void (*keyedBlendRows)(ContextDescriptor& c, int x, int y, int w, int h, int dstX, int dstY, int alpha,
                           uint32_t keyRGB, ContextDescriptor& target) = nullptr;
    void (*blendFill)(ContextDescriptor& c, int x, int y, int w, int h, uint32_t rgb, int alpha) = nullptr;
    void (*copyRow)(ContextDescriptor& c, int x, int y, int n, int dstX, int dstY,
                    ContextDescriptor& target) = nullptr;
    void (*keyedCopyRow)(ContextDescriptor& c, int x, int y, int n, int dstX, int dstY, uint32_t keyNative,
                         ContextDescriptor& target) = nullptr;
};

class ContextDescriptor : public ImageData {
  public:
    ContextDescriptor();
    ContextDescriptor(const Image& image, int x, int y, int w, int h, const Palette* palette = nullptr);
    // Explicit, because several copies take a `const ContextDescriptor&` mask: without it an Image
    // passed there would silently become a temporary context.
    explicit ContextDescriptor(const Image& image, const Palette* palette = nullptr);
    explicit ContextDescriptor(const GFXPage& page, const Palette* palette = nullptr);
    // Declaring the copy operations suppresses the implicit moves, so returning or moving a
    // context by value goes through these copies.
    ContextDescriptor(const ContextDescriptor& other);
    ContextDescriptor& operator=(const ContextDescriptor& other);
    ~ContextDescriptor() override;

    // Default arguments are taken from the static type of the call, not from the override that
    // runs, so these values should stay equal to those in the base class.
    bool ConvertSelfTo(PixelFormat format, int pitch = 0, bool keyed = false, uint32_t keyRGB = 0,
                       int srcX = 0, int srcY = 0, int width = 0, int height = 0,
                       uint32_t replaceRGB = 0) override;
    void SetData(int width, int height, int pitch, PixelFormat format, void* memory) override;
    bool CreateData(int width, int height, PixelFormat format, int pitch = 0) override;
    // The Attach pair takes pointers and reports a result, which the matching constructors have no
    // way to return.
    virtual bool AttachImage(const Image* image, const Palette* palette = nullptr);
    virtual bool AttachPage(const GFXPage* page, const Palette* palette = nullptr);

    bool ConvertSelfToDepth(int depth);

    // The Direct pair works in native values, PutPixel and GetPixel in RGB, with MapColor as the
    // step from RGB to native. On a 5-6-5 surface full green is 0x07E0 as a native value but
    // 0x00FF00 as RGB.
    void PutDirectPixel(int x, int y, uint32_t native);
    uint32_t GetDirectPixel(int x, int y) const;
    uint32_t MapColor(uint32_t rgb) const;
    void PutPixel(int x, int y, uint32_t rgb);
    uint32_t GetPixel(int x, int y) const;
    void PutPixelAlpha(int x, int y, uint32_t rgb, int alpha);

    void HLine(int x1, int x2, int y, uint32_t rgb);
    void Line(int x1, int y1, int x2, int y2, uint32_t rgb);
    void AntialiasedLine(int x1, int y1, int x2, int y2, uint32_t rgb);
    void Rectangle(int x, int y, int w, int h, uint32_t rgb);
    void Box(int x, int y, int w, int h, uint32_t rgb);
    void FillBlend(int x, int y, int w, int h, uint32_t rgb, int alpha);
    void Ellipse(int cx, int cy, int rx, int ry, uint32_t rgb);
    void FilledEllipse(int cx, int cy, int rx, int ry, uint32_t rgb);
    // Equal radii turn an ellipse into a circle, so any change to the ellipse routines changes the
    // circles as well.
    void Circle(int cx, int cy, int r, uint32_t rgb) { Ellipse(cx, cy, r, r, rgb); }
    void FilledCircle(int cx, int cy, int r, uint32_t rgb) { FilledEllipse(cx, cy, r, r, rgb); }
    bool ReplaceColor(uint32_t oldARGB, uint32_t newRGB);
    // Takes two corners, unlike the neighbouring calls, which take a position and a size.
    void SetClip(int x1, int y1, int x2, int y2);

    void CopyArea(int x, int y, int w, int h, int dstX, int dstY, ContextDescriptor* target = nullptr);
    void CopyAreaKeyed(int x, int y, int w, int h, int dstX, int dstY, uint32_t keyRGB,
                       ContextDescriptor* target = nullptr);
    void CopyAreaAlpha(int x, int y, int w, int h, int dstX, int dstY, int alpha,
                       ContextDescriptor* target = nullptr);
    void CopyAreaMasked(int x, int y, int w, int h, int dstX, int dstY, int alpha,
                        const ContextDescriptor& mask, ContextDescriptor* target = nullptr);
    void CopyAreaMaskedKeyed(int x, int y, int w, int h, int dstX, int dstY, int alpha, int64_t keyRGB,
                             const ContextDescriptor& mask, ContextDescriptor* target = nullptr);
    void CopyAreaAdd(int x, int y, int w, int h, int dstX, int dstY, ContextDescriptor* target = nullptr);
    void CopyAreaAddKeyed(int x, int y, int w, int h, int dstX, int dstY, uint32_t keyRGB,
                          ContextDescriptor* target = nullptr);
    void CopyAreaAddTinted(int x, int y, int w, int h, int dstX, int dstY, uint32_t keyRGB, uint32_t tintRGB,
                           ContextDescriptor* target = nullptr);
    void CopyAreaTinted(int x, int y, int w, int h, int dstX, int dstY, uint32_t tintRGB,
                        ContextDescriptor* target = nullptr);
    void CopyAreaBlend(int x, int y, int w, int h, int dstX, int dstY, ContextDescriptor* target = nullptr);
    void CopyAreaScaledKeyed(int srcW, int srcH, int dstX, int dstY, int dstW, int dstH, uint32_t keyRGB,
                             ContextDescriptor* target = nullptr);
    // The stretch through an 8-bit mask of this context's size: alpha = alpha * mask value / 255.
    void CopyAreaScaledMasked(int srcW, int srcH, int dstX, int dstY, int dstW, int dstH, int alpha,
                              const ContextDescriptor& mask, ContextDescriptor* target = nullptr);
    // The stretch with key pixels skipped and the colour multiplied by a tint.
    void CopyAreaScaledTinted(int srcW, int srcH, int dstX, int dstY, int dstW, int dstH, uint32_t keyRGB,
                              uint32_t tintRGB, ContextDescriptor* target = nullptr);
    // The whole context drawn centred on (x, y), turned by `angle` (radians) and scaled; the masked
    // form blends through an 8-bit mask of this context's size, the keyed form skips key pixels.
    void CopyAreaRotated(int x, int y, float angle, float scaleX, float scaleY,
                         ContextDescriptor* target = nullptr);
    void CopyAreaRotatedMasked(int x, int y, float angle, float scaleX, float scaleY, int alpha,
                               const ContextDescriptor& mask, ContextDescriptor* target = nullptr);
    void CopyAreaRotatedKeyed(int x, int y, float angle, float scaleX, float scaleY, uint32_t keyRGB,
                              ContextDescriptor* target = nullptr);
    void CopyAreaCompressed(int x, int y, int w, int h, int dstX, int dstY, const uint8_t* runList,
                            const ContextDescriptor* mask, ContextDescriptor* target = nullptr);
    // The target has no default here, unlike in the copies above, so each caller must name one.
    void DrawAlphaMask(int x, int y, int w, int h, int dstX, int dstY, uint32_t rgb,
                       ContextDescriptor* target);

    // These are const and hand back a separate object, where the ConvertSelf calls change this
    // context in place.
    ContextDescriptor* ConvertToDepth(int depth, int pitch = 0, bool keyed = false, uint32_t keyRGB = 0,
                                      int srcX = 0, int srcY = 0, int w = 0, int h = 0) const;
    ContextDescriptor* ConvertToFormat(PixelFormat format, int pitch = 0, bool keyed = false,
                                       uint32_t keyRGB = 0, int srcX = 0, int srcY = 0, int w = 0,
                                       int h = 0) const;
    Image* ToImage() const;
    Image* CopyToImage(int x, int y, int w, int h) const;

    bool IsDisabled() const { return disabled; }
    int GetDepth() const { return depth; }
    int GetClipLeft() const { return clipLeft; }
    int GetClipTop() const { return clipTop; }
    int GetClipRight() const { return clipRight; }
    int GetClipBottom() const { return clipBottom; }
    // Handed out as a const reference: callers can call the entries but not replace them, and must
    // not keep the reference longer than the context lives.
    const ContextPrimitives& Primitives() const { return prims; }

    // These fields are public, but a plain assignment changes nothing else. Writing `depth` by
    // hand, for instance, leaves the function table as it was.
    bool disabled = true;
    int32_t depth = 0;
    // The default clip is empty: the right edge -1 lies left of the left edge 0, so no column is
    // inside, and the same holds for the rows.
    int32_t clipLeft = 0, clipTop = 0, clipRight = -1, clipBottom = -1;

  private:
    void ViewImage(const Image& image, int x, int y, int w, int h, const Palette* palette);
    void BuildTable();
    void ResetClip();
    // Brings this context into the target's format; false when that failed.
    bool Reconcile(ContextDescriptor& target, bool logConversion, const char* failure);
    // Clips a rectangle against this clip and the target's; false when nothing remains.
    bool ClipAgainst(int& x, int& y, int& w, int& h, int& dstX, int& dstY,
                     const ContextDescriptor& target) const;
    // Inverse-mapped rotation; `write` gets the target point and the source pixel position.
    template <typename Write>
    void Rotate(int x, int y, float angle, float scaleX, float scaleY, ContextDescriptor& target,
                Write write);

    // Private, unlike the depth it has to agree with, so that only this class can exchange the
    // entries.
    ContextPrimitives prims;
};

} // namespace Nuvo::Graphic
