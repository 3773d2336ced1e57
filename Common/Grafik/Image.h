#pragma once
// The engine's picture: packed pixel rows of one depth, one transparent colour and an optional run
// list of the transparent and opaque stretches of every row. Loaded from and saved to IGF files,
// cut from sheets, converted between depths and drawn onto pages.

#include <cstdint>
#include <vector>

#include "Common/Grafik/Palette.h"
#include "Common/Grafik/StreamFwd.h"

namespace Nuvo::Graphic {

class GFXPage;
class ImageData;

// PutImage flags.
constexpr uint32_t PUT_TRANSPARENT = 0x1;
constexpr uint32_t PUT_MIRROR_X = 0x2;
constexpr uint32_t PUT_MIRROR_Y = 0x4;
constexpr uint32_t PUT_SHADOW = 0x40;
constexpr uint32_t PUT_ALPHA_MASK = 0x100;
constexpr uint32_t PUT_HALF = 0x200;
constexpr uint32_t PUT_COMPRESSED = 0x400;
constexpr uint32_t PUT_ALPHA = 0x800;
constexpr uint32_t PUT_AUTO = 0x1000;

// IGF tags.
constexpr uint8_t IGF_PLAIN = 1;
constexpr uint8_t IGF_RUNLIST = 5;
constexpr uint8_t IGF_PLAIN_PALETTE = 6;
constexpr uint8_t IGF_RUNLIST_PALETTE = 7;

class Image {
  public:
    Image();
    Image(int width, int height, int depth, uint32_t reserved = 0, uint32_t transparentColor = 0);
    explicit Image(const char* filename);
    explicit Image(IO::IIOStream& stream);
    Image(const Image& image);
    explicit Image(const Image* image);
    explicit Image(const ImageData& data);
    Image& operator=(const Image& image);
    ~Image();

    ImageData* ToImageData() const;
    bool Create(int width, int height, int depth, uint32_t reserved = 0, uint32_t transparentColor = 0);
    void Destroy();

    bool Load(const char* filename);
    // Reads an IGF image (tag byte onwards) from an open stream; the stream stays open.
    bool LoadFrom(IO::IIOStream& stream);
    bool LoadAt(IO::IIOStream& stream, int depth);
    bool Save(const char* filename, bool compressed, const Palette* palette) const;
    bool SaveAt(IO::IIOStream& stream) const;
    bool LoadBTN(const char* filename, int depth);
    bool LoadBTNAt(IO::IIOStream* stream, int depth);
    bool LoadTGA(const char* filename);

    uint32_t GetPixel(int x, int y) const;
    void PutPixel(int x, int y, uint32_t value);
    void SetTransparentColor(uint32_t rgb);
    uint32_t GetTransparentColor() const { return transparentColor; }
    uint32_t GetTransparentColorRGB(const Palette* palette) const;
    int Compress(bool write);
    bool Convert(int depth, const Palette* palette);
    Image* GetSubImage(int x, int y, int w, int h) const;
    bool CopyFromPage(GFXPage* page, int x, int y);
    bool GetNewImage(GFXPage* page, int x, int y, int w, int h);

    bool PutImage(GFXPage* page, int x, int y, uint32_t flags = PUT_AUTO, Image* mask = nullptr);
    bool PutImageReplaceColor(GFXPage* page, int x, int y, uint32_t oldIndex, uint32_t newIndex);
    bool PutImageScale(GFXPage* page, int x, int y, const float* widthTable, int phase, int tableLength);
    // Run-list walkers. `dst` is the page address of the first visible pixel, `src` the start of
    // the first visible image row; skipX and skipY are the columns and rows cut off.
    void PutCompressed(GFXPage* page, uint8_t* dst, const uint8_t* src, int visibleWidth, int visibleHeight,
                       int skipX, int skipY, int bytesPerPixel);
    void PutCompressedAlpha(GFXPage* page, uint8_t* dst, const uint8_t* src, int visibleWidth,
                            int visibleHeight, int skipX, int skipY, const Image* mask);
    void PutCompressedAlphaMask(GFXPage* page, uint8_t* dst, const uint8_t* src, int visibleWidth,
                                int visibleHeight, int skipX, int skipY, const Image* mask);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetDepth() const { return depth; }
    uint8_t* GetData() const { return data; }
    const uint8_t* GetRunList() const { return runList; }
    uint32_t GetRunListSize() const { return runListSize; }
    uint32_t GetReserved() const { return reserved; }
    int GetDataSize() const { return GetBytesPerLine() * height; }
    int GetBytesPerLine() const { return BytesPerLineFor(width, depth); }

    static int BytesPerLineFor(int width, int depth) {
        if (depth == 15) return width * 2;
        if (depth >= 8) return width * depth / 8;
        return (width * depth + 7) / 8;
    }
    static int GetFaktor(int depth);
    // True when `list` of `size` bytes describes exactly `height` rows whose runs cover at most
    // `width` pixels each.
    static bool ValidRunList(const uint8_t* list, uint32_t size, int width, int height);

  private:
    void FreeAll();
    bool ReadBody(IO::IIOStream& stream, uint8_t tag, uint8_t depth);
    bool AllocPixels(int width, int height, int depth);
    // Drops a run list that does not fit the image, with a diagnostic; true when the list is usable.
    bool CheckRunList(const char* where);
    // The opaque runs of the run list as drawing wants them (per row: the count, then start and
    // length in bytes of each opaque run, for pixels of `bpp` bytes), built at the first draw;
    // dropped whenever the run list changes. False when the run list cannot be walked.
    bool BuildOpaqueSpans(int bpp);
    // The same runs for a sprite drawn whole, grouped by length: first those of 16 bytes or more,
    // then 8 to 15, then shorter ones. Each group is copied by a loop of its own with moves of one
    // width, so the copies do not branch on the length of each run. Built from opaqueSpans.
    bool BuildRunGroups(int bpp);
    // Forgets what BuildOpaqueSpans and BuildRunGroups built (the run list changed).
    void DropDrawCaches();

    uint8_t depth = 0;
    uint8_t* runList = nullptr;
    uint8_t* data = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t runListSize = 0;
    uint32_t reserved = 0;
    uint32_t transparentColor = 0;
    std::vector<uint32_t> opaqueSpans;
    int spanBpp = 0; // the pixel size opaqueSpans were built for
    struct GroupedRun {
        uint32_t row;
        uint32_t offset; // bytes from the start of the row
        uint32_t bytes;
    };
    std::vector<GroupedRun> runGroups;
    uint32_t groupEnds[2] = {0, 0}; // where the runs of 16 bytes and more, then of 8 to 15, end
    int groupBpp = 0;               // the pixel size runGroups were built for (0: none)
};

} // namespace Nuvo::Graphic
