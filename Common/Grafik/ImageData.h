/*
 * Describes a bitmap as a pointer plus width, height, pitch and format, and supplies the bit
 * arithmetic between 15- or 16-bit pixel words and 0x00RRGGBB. The fields are public, so code that
 * fills them directly has to keep them consistent itself. The channel functions are stateless:
 * widening scales by division, narrowing shifts the low bits away. Expanding a word and narrowing
 * it again gives back the same colour bits.
 */
#pragma once
// A rectangular pixel buffer in one of the pixel formats, owning its memory or wrapping memory
// that belongs to somebody else, with pixel access and conversion between formats.

#include <cstdint>

#include "Common/Grafik/Palette.h"
#include "Common/Grafik/PixelFormat.h"

namespace Nuvo::Graphic {

class ImageData {
  public:
    ImageData();
    ImageData(const ImageData& other);
    ImageData& operator=(const ImageData& other);
    virtual ~ImageData();

    virtual bool ConvertSelfTo(PixelFormat format, int pitch = 0, bool keyed = false, uint32_t keyRGB = 0,
                               int srcX = 0, int srcY = 0, int width = 0, int height = 0,
                               uint32_t replaceRGB = 0);
    virtual void SetData(int width, int height, int pitch, PixelFormat format, void* memory);
    virtual bool CreateData(int width, int height, PixelFormat format, int pitch = 0);

    int GetBytesPerLine() const;
    // Counts rows by pitch, so padding between rows is included: pitch 104 and height 10 give 1040
    // bytes.
    int GetDataSize() const { return pitch * height; }
    int GetPackedSize() const { return GetBytesPerLine() * height; }
    uint8_t* GetPixelAddress(int x, int y) const;
    uint32_t GetPixel(int x, int y) const;
    uint32_t GetPixelARGB(int x, int y) const;

    bool ConvertInto(ImageData* target, bool keyed = false, uint32_t keyRGB = 0, int srcX = 0, int srcY = 0,
                     int width = 0, int height = 0, uint32_t replaceRGB = 0) const;
    ImageData* ConvertTo(PixelFormat format, int pitch = 0, bool keyed = false, uint32_t keyRGB = 0,
                         int srcX = 0, int srcY = 0, int width = 0, int height = 0,
                         uint32_t replaceRGB = 0) const;

    // Constness covers the fields, not the pixels: a const image still hands out a writable
    // pointer.
    uint8_t* GetData() const { return data; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetPitch() const { return pitch; }
    PixelFormat GetFormat() const { return format; }
    Palette& GetPalette() { return palette; }
    const Palette& GetPalette() const { return palette; }
    bool OwnsData() const { return ownsData; }
    uint32_t GetColorKey() const { return colorKey; }
    void SetColorKey(uint32_t key) { colorKey = key; }

    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    int32_t bytesPerLine = 0;
    uint32_t colorKey = 0;
    PixelFormat format = 0;
    Palette palette{0};
    bool ownsData = false;
    bool keyEnabled = false;

  protected:
    void FreeData();
};

// Channel rules shared by the conversions and the drawing primitives.
inline uint32_t Expand5(uint32_t v) {
    // Full range maps to full range: 31 gives 255, and 16 gives 4080 / 31 = 131.
    return v * 255 / 31;
}
inline uint32_t Expand6(uint32_t v) {
    return v * 255 / 63;
}
// Adding 15 rounds to the nearest step: 16 gives 1023 / 31 = 33, where plain division would give
// 32.
inline uint32_t Widen5To6(uint32_t v) {
    return (v * 63 + 15) / 31;
}
// 5-5-5 / 5-6-5 words to 0x00RRGGBB.
inline uint32_t Rgb555ToRgb(uint32_t p) {
    return Expand5((p >> 10) & 31) << 16 | Expand5((p >> 5) & 31) << 8 | Expand5(p & 31);
}
inline uint32_t Rgb565ToRgb(uint32_t p) {
    return Expand5((p >> 11) & 31) << 16 | Expand6((p >> 5) & 63) << 8 | Expand5(p & 31);
}
// Keeps the top five bits of each channel: 0xFF8040 becomes 31, 16, 8, which is 0x7E08.
inline uint32_t RgbTo555(uint32_t rgb) {
    return (rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x3E0) | (rgb >> 3 & 0x1F);
}
// Green keeps six bits here, so 0xFF8040 becomes 31, 32, 8, which is 0xFC08.
inline uint32_t RgbTo565(uint32_t rgb) {
    return (rgb >> 8 & 0xF800) | (rgb >> 5 & 0x7E0) | (rgb >> 3 & 0x1F);
}

} // namespace Nuvo::Graphic
