/*
 * Holds a picture as packed pixel rows and moves it between files, ImageData objects, pages and
 * other depths. The loaders read into temporary buffers, then call Create, which frees the old
 * contents and allocates zeroed rows, and copy the pixels in. GetPixel and PutPixel work with raw
 * values of the current depth; Compress compares these with the transparent colour to derive the
 * run list, so it has to run again after either changes. Save writes the list that is there and
 * does not build one.
 */
#include "Common/Grafik/Image.h"

#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/GfxLog.h"
#include "Common/Grafik/ImageData.h"
#include "Common/Grafik/StreamUse.h"
#include "framework/FileStream.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <vector>

namespace Nuvo::Graphic {

namespace {

bool ValidDepth(int d) {
    return d == 1 || d == 2 || d == 4 || d == 8 || d == 15 || d == 16 || d == 24 || d == 32;
}

// Reads exactly n bytes; the buffer only grows as bytes really arrive, so a damaged size field
// never causes a large allocation. False when the stream holds fewer bytes.
bool ReadExactly(IO::IIOStream& s, std::vector<uint8_t>& out, uint64_t n) {
    out.clear();
    // The early refusal needs a stream that knows its size; when GetSize gives 0 or less, the loop
    // finds the shortage by reading.
    const int64_t size = s.GetSize(), pos = s.Tell();
    if (size > 0 && pos >= 0 && static_cast<int64_t>(n) > size - pos) return false;
    constexpr uint64_t chunk = 1 << 20;
    while (out.size() < n) {
        const uint64_t want = std::min<uint64_t>(chunk, n - out.size());
        const size_t at = out.size();
        out.resize(at + want);
        const int64_t got = s.Read(out.data() + at, static_cast<int64_t>(want));
        if (got < static_cast<int64_t>(want)) {
            out.resize(at + static_cast<size_t>(std::max<int64_t>(0, got)));
            return false;
        }
    }
    return true;
}

} // namespace

int Image::GetFaktor(int d) {
    switch (d) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        GfxLog("Fehler: Image.GetFaktor Unsupported Format %u.", static_cast<unsigned>(d));
        return 0;
    }
}

// Walks the list as Compress lays it out: for each row a 16-bit count, low byte first, then that
// many run bytes. Bit 7 marks a transparent run and does not matter here; the low seven bits are
// the length in pixels. A row may cover less than the width.
bool Image::ValidRunList(const uint8_t* list, uint32_t size, int w, int h) {
    if (!list) return false;
    uint32_t pos = 0;
    for (int row = 0; row < h; ++row) {
        // pos does not pass size, because each advance below is checked first, so the unsigned
        // subtraction cannot wrap.
        if (size - pos < 2 || pos > size) return false;
        const uint32_t count = list[pos] | list[pos + 1] << 8;
        pos += 2;
        if (count > size - pos) return false;
        int covered = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const int len = list[pos + i] & 0x7F;
            // Length 0 stands for the whole row: at width 300 the bytes 0x7F and 0x49 cover 127 +
            // 73 = 200 pixels, while a single 0x00 covers 300.
            covered += len ? len : w;
            if (covered > w) return false;
        }
        pos += count;
    }
    return true;
}

Image::Image() = default;

Image::Image(int w, int h, int d, uint32_t r, uint32_t tc) {
    Create(w, h, d, r, tc);
}

Image::Image(const char* filename) {
    assert(filename != nullptr);
    if (filename) Load(filename);
}

// Closes the stream whether or not loading worked, unlike LoadFrom, which leaves it open for the
// caller.
Image::Image(IO::IIOStream& stream) {
    if (stream.IsOpen()) LoadFrom(stream);
    stream.Close();
}

Image::Image(const Image& image) {
    *this = image;
}

Image::Image(const Image* image) {
    assert(image != nullptr);
    if (image) *this = *image;
}

Image::Image(const ImageData& source) {
    const PixelFormat f = source.format;
    if (!((f >= 1 && f <= 8) || f == PF_P4 || f == PF_P1 || f == PF_P2)) {
        GfxLog("Cannot create image from ImageData Format %d\n", f);
        return;
    }
    Create(source.width, source.height, BitsPerPixel(f));
    if (!data || !source.data) return;
    const int bytes = std::min(GetBytesPerLine(), source.pitch);
    for (int y = 0; y < height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * GetBytesPerLine(),
                    source.data + static_cast<size_t>(y) * source.pitch, bytes);
}

Image& Image::operator=(const Image& image) {
    // Create frees the old pixels first, which in a self-assignment would be the very pixels to
    // copy.
    if (this == &image) return *this;
    Create(image.width, image.height, image.depth, image.reserved, image.transparentColor);
    if (!image.data) {
        GfxLog("Fehler: Image::Image( const Image& image ): image.GetData()==NULL!");
        return *this;
    }
    if (data) std::memcpy(data, image.data, static_cast<size_t>(GetDataSize()));
    if (image.runList && image.runListSize) {
        DropDrawCaches();
        runList = new (std::nothrow) uint8_t[image.runListSize];
        if (runList) {
            std::memcpy(runList, image.runList, image.runListSize);
            runListSize = image.runListSize;
        }
    }
    return *this;
}

Image::~Image() {
    FreeAll();
}

// Leaves width, height and depth as they are; Create and Destroy set them right after, since the
// size calculations and bounds tests go by them.
void Image::FreeAll() {
    delete[] data;
    delete[] runList;
    data = nullptr;
    runList = nullptr;
    runListSize = 0;
    DropDrawCaches();
}

// The caller owns the result, or gets null for a depth without a matching format or when memory
// runs out. The transparent colour is not carried over.
ImageData* Image::ToImageData() const {
    const PixelFormat f = FormatFromDepth(depth);
    if (!f) return nullptr;
    auto* result = new ImageData();
    if (!result->CreateData(width, height, f)) {
        delete result;
        return nullptr;
    }
    if (data)
        for (int y = 0; y < height; ++y)
            std::memcpy(result->data + static_cast<size_t>(y) * result->pitch,
                        data + static_cast<size_t>(y) * GetBytesPerLine(),
                        std::min(GetBytesPerLine(), result->bytesPerLine));
    return result;
}

// Overwrites data without freeing it, so FreeAll has to come first. A size of 0 bytes counts as
// success and leaves data null, so a successful Create does not prove that data is set.
bool Image::AllocPixels(int w, int h, int d) {
    const size_t size = static_cast<size_t>(BytesPerLineFor(w, d)) * static_cast<size_t>(h);
    if (size == 0) return true;
    data = new (std::nothrow) uint8_t[size]();
    return data != nullptr;
}

// Replaces the whole image: the old pixels and run list are gone even when the new allocation
// fails. Width and height then become 0, so no bounds test passes on a null buffer.
bool Image::Create(int w, int h, int d, uint32_t r, uint32_t tc) {
    FreeAll();
    // Sizes are stored in 16 bits; clamping turns 70000 into 65535 and -5 into 0, where a plain
    // cast would give 4464 and 65531.
    width = static_cast<uint16_t>(std::clamp(w, 0, 65535));
    height = static_cast<uint16_t>(std::clamp(h, 0, 65535));
    depth = static_cast<uint8_t>(d);
    reserved = r;
    transparentColor = tc;
    if (!AllocPixels(width, height, depth)) {
        width = height = 0;
        return false;
    }
    return true;
}

void Image::Destroy() {
    FreeAll();
    depth = 0;
    width = height = 0;
}

// A file that cannot be opened leaves the current picture alone; one that opens but is damaged
// empties it, through Destroy in ReadBody.
bool Image::Load(const char* filename) {
    IO::FileStream file;
    if (!filename || !file.Open(filename, IO::MODE_READ)) {
        GfxLog("Error: Image.Load Could'nt load %s.", filename ? filename : "(null)");
        return false;
    }
    const bool ok = LoadFrom(file);
    file.Close();
    return ok;
}

bool Image::LoadFrom(IO::IIOStream& stream) {
    const uint8_t tag = stream.ReadU8();
    const uint8_t d = stream.ReadU8();
    uint8_t skip[4];
    stream.Read(skip, 4);
    return ReadBody(stream, tag, d);
}

// Common part of LoadFrom and LoadAt: width, height, transparent colour, pixels and, for tag 5, a
// run list. The pixels are complete before Create is called. A run list that cannot be used does
// not make the load fail, because the pixels alone are enough to show the picture.
bool Image::ReadBody(IO::IIOStream& stream, uint8_t tag, uint8_t d) {
    if (!stream.IsOpen() || stream.IsEof()) {
        GfxLog("Fehler: Image.LoadAt Could'nt load Image.");
        Destroy();
        return false;
    }
    const uint16_t w = stream.ReadU16();
    const uint16_t h = stream.ReadU16();
    const uint32_t tc = stream.ReadU32();
    std::vector<uint8_t> pixels;
    if (stream.IsEof() || !ValidDepth(d) ||
        !ReadExactly(stream, pixels, static_cast<uint64_t>(BytesPerLineFor(w, d)) * h)) {
        // A damaged header or too few pixel bytes: an empty image, never a guess.
        GfxLog("Fehler: Image.LoadAt Damaged Image (%d x %d, depth %d).", w, h, d);
        Destroy();
        return false;
    }
    if (!Create(w, h, d, 0, tc)) return false;
    if (!pixels.empty()) std::memcpy(data, pixels.data(), pixels.size());
    if (tag == IGF_RUNLIST) {
        const uint32_t size = stream.ReadU32();
        std::vector<uint8_t> list;
        if (stream.IsEof() || !ReadExactly(stream, list, size)) {
            GfxLog("Fehler: Image.LoadAt CompressList damaged, drawn without it.");
            return true;
        }
        if (size > 0) {
            DropDrawCaches();
            runList = new (std::nothrow) uint8_t[size];
            if (runList) {
                std::memcpy(runList, list.data(), size);
                runListSize = size;
            }
        }
        // The list comes from the file and may not match the size just read, so it is checked
        // before anything walks it.
        CheckRunList("Load");
    }
    return true;
}

bool Image::CheckRunList(const char* where) {
    if (!runList) return false;
    if (ValidRunList(runList, runListSize, width, height)) return true;
    GfxLog("Fehler: Image.%s CompressList does not fit the Image, drawn without it.", where);
    DropDrawCaches();
    delete[] runList;
    runList = nullptr;
    runListSize = 0;
    return false;
}

// Counterpart of SaveAt: the block holds neither tag nor depth, so the caller has to pass the
// depth it was saved with. The plain tag means that no run list is looked for.
bool Image::LoadAt(IO::IIOStream& stream, int d) {
    if (!stream.IsOpen()) {
        GfxLog("Fehler: Image.LoadAt Could'nt load Image.");
        return false;
    }
    return ReadBody(stream, IGF_PLAIN, static_cast<uint8_t>(d));
}

// Writes the tag, the depth, the number 1, the SaveAt block and then the parts the tag announces:
// 1 none, 5 run list, 6 palette, 7 both. With compressed set but no list present, a size of 0 is
// written so that the layout still agrees with the tag. The single writes are not tested; the
// result of Commit decides success.
bool Image::Save(const char* filename, bool compressed, const Palette* palette) const {
    IO::AtomicFileStream file;
    if (!filename || !file.OpenReplace(filename)) {
        GfxLog("Fehler: Image.Save Could'nt save %s.", filename ? filename : "(null)");
        return false;
    }
    uint8_t tag;
    if (compressed)
        tag = palette ? IGF_RUNLIST_PALETTE : IGF_RUNLIST;
    else
        tag = palette ? IGF_PLAIN_PALETTE : IGF_PLAIN;
    file.WriteU8(tag);
    file.WriteU8(depth);
    file.WriteU32(1);
    SaveAt(file);
    if (compressed) {
        file.WriteU32(runList ? runListSize : 0);
        if (runList && runListSize) file.Write(runList, runListSize);
    }
    if (palette) {
        file.WriteU8(0);
        // The palette block has a fixed 256 x 3 bytes: a palette of 16 entries fills the first 48
        // and the other 720 stay 0.
        uint8_t body[768] = {};
        const int n = std::min(256, palette->GetCount());
        if (n > 0) std::memcpy(body, palette->GetEntries(), static_cast<size_t>(n) * 3);
        file.Write(body, 768);
    }
    if (!file.Commit()) {
        GfxLog("Fehler: Image.Save Could'nt save %s.", filename);
        return false;
    }
    return true;
}

bool Image::SaveAt(IO::IIOStream& stream) const {
    if (!stream.IsOpen()) {
        GfxLog("Fehler: Image.SaveAt Could'nt save Image.");
        return false;
    }
    stream.WriteU16(width);
    stream.WriteU16(height);
    stream.WriteU32(transparentColor);
    if (data && GetDataSize() > 0) stream.Write(data, GetDataSize());
    return true;
}

bool Image::LoadBTN(const char* filename, int d) {
    IO::FileStream file;
    if (!filename || !file.Open(filename, IO::MODE_READ)) {
        GfxLog("Fehler: Image.LoadBTN Could'nt load %s.", filename ? filename : "(null)");
        return false;
    }
    const bool ok = LoadBTNAt(&file, d);
    file.Close();
    return ok;
}

// Reads width, height and pixels; the layout has no transparent colour, so that becomes 0 through
// Create's default. A missing or closed stream leaves the image unchanged, a damaged block empties
// it.
bool Image::LoadBTNAt(IO::IIOStream* stream, int d) {
    if (!stream || !stream->IsOpen()) {
        GfxLog("Fehler: Image.LoadBTNAt No Filehandle.");
        return false;
    }
    if (d == 16) d = 15;
    const uint16_t w = stream->ReadU16();
    const uint16_t h = stream->ReadU16();
    std::vector<uint8_t> pixels;
    if (stream->IsEof() || !ValidDepth(d) ||
        !ReadExactly(*stream, pixels, static_cast<uint64_t>(BytesPerLineFor(w, d)) * h)) {
        GfxLog("Fehler: Image.LoadBTNAt Damaged Image (%d x %d, depth %d).", w, h, d);
        Destroy();
        return false;
    }
    if (!Create(w, h, d)) return false;
    if (!pixels.empty()) std::memcpy(data, pixels.data(), pixels.size());
    return true;
}

// Loads uncompressed true-colour files, image type 2. Everything is read and checked before
// Create, so a file that is refused leaves the current picture as it was.
bool Image::LoadTGA(const char* filename) {
    IO::FileStream file;
    if (!filename || !file.Open(filename, IO::MODE_READ)) {
        GfxLog("Fehler: Image.LoadTGA Could'nt load %s.", filename ? filename : "(null)");
        return false;
    }
    uint8_t header[18] = {};
    const bool headerOk = file.Read(header, 18) == 18;
    const int idLength = header[0], mapType = header[1], type = header[2];
    const int mapLength = header[5] | header[6] << 8;
    int entryBits = header[7];
    const int w = header[12] | header[13] << 8, h = header[14] | header[15] << 8;
    int d = header[16];
    const bool topDown = (header[17] & 0x20) != 0;
    if (!headerOk || type != 2 || !(d == 15 || d == 16 || d == 24 || d == 32)) {
        GfxLog("Fehler: Image.LoadTGA Could'nt load %s.", filename);
        return false;
    }
    std::vector<uint8_t> skip;
    if (entryBits == 15) entryBits = 16;
    // An ID text and a colour map may stand before the pixels though neither is used: an ID of 10
    // bytes and 256 entries of 24 bits make 10 + 768 = 778 bytes to skip.
    const uint64_t skipBytes =
        idLength + (mapType ? static_cast<uint64_t>(mapLength) * ((entryBits + 7) / 8) : 0);
    if (d == 16) d = 15; // true-colour 16-bit TGA pixels are 5-5-5
    std::vector<uint8_t> pixels;
    const int line = BytesPerLineFor(w, d);
    if (!ReadExactly(file, skip, skipBytes) || !ReadExactly(file, pixels, static_cast<uint64_t>(line) * h)) {
        GfxLog("Fehler: Image.LoadTGA Could'nt load %s.", filename);
        return false;
    }
    if (!Create(w, h, d)) return false;
    for (int y = 0; y < h; ++y) {
        // Rows in memory run from top to bottom. Unless bit 0x20 is set, the file starts with the
        // bottom row, so with 4 rows file row 0 goes to row 3.
        const int target = topDown ? y : h - 1 - y;
        std::memcpy(data + static_cast<size_t>(target) * line, pixels.data() + static_cast<size_t>(y) * line,
                    line);
    }
    return true;
}

// Gives the raw value in the image's own encoding. Outside the image or without pixels it gives 0,
// which the caller cannot tell from a stored 0.
uint32_t Image::GetPixel(int x, int y) const {
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
        GfxLog("Fehler: Image.GetPixel Unsupported Format %lu.", static_cast<unsigned long>(depth));
        return 0;
    }
    if (x < 0 || y < 0 || x >= width || y >= height || !data) return 0;
    const uint8_t* p =
        data + static_cast<size_t>(y) * GetBytesPerLine() + static_cast<size_t>(x) * GetFaktor(depth);
    switch (depth) {
    case 8:
        return *p;
    case 15:
    case 16:
        return static_cast<uint32_t>(p[0] | p[1] << 8);
    case 24:
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Stores as many low bytes of the value as the depth has and ignores points outside. The run list
// is not updated, so Compress(true) has to follow when pixels change between transparent and
// opaque.
void Image::PutPixel(int x, int y, uint32_t value) {
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
        GfxLog("Fehler: Image.GetPixel Unsupported Format %lu.", static_cast<unsigned long>(depth));
        return;
    }
    if (x < 0 || y < 0 || x >= width || y >= height || !data) return;
    uint8_t* p =
        data + static_cast<size_t>(y) * GetBytesPerLine() + static_cast<size_t>(x) * GetFaktor(depth);
    switch (depth) {
    case 8:
        *p = static_cast<uint8_t>(value);
        break;
    case 15:
    case 16:
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        break;
    case 24:
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        break;
    default:
        std::memcpy(p, &value, 4);
        break;
    }
}

// Brings the colour into the encoding GetPixel returns, because Compress compares the two
// directly. Up to depth 8 the argument is stored unchanged and so acts as a palette index. An
// existing run list is not rebuilt.
void Image::SetTransparentColor(uint32_t rgb) {
    switch (depth) {
    case 15:
        transparentColor = RgbTo555(rgb);
        break;
    case 16:
        transparentColor = RgbTo565(rgb);
        break;
    case 1:
    case 2:
    case 4:
    case 8:
    case 24:
    case 32:
        transparentColor = rgb;
        break;
    default:
        break;
    }
}

uint32_t Image::GetTransparentColorRGB(const Palette* palette) const {
    const uint32_t tc = transparentColor;
    switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8:
        // An index is looked up at three bytes per entry, red first; without a palette, or with an
        // index beyond it, the number comes back unchanged.
        if (palette && palette->GetCount() > 0 && tc < static_cast<uint32_t>(palette->GetCount())) {
            const uint8_t* e = palette->GetEntries() + tc * 3;
            return static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
        }
        return tc;
    case 15:
        return Rgb555ToRgb(tc);
    case 16:
        return Rgb565ToRgb(tc);
    default:
        return tc;
    }
}

// Builds the run list, or just measures it when write is false, and returns its size in bytes.
// Writing takes two passes: the inner call counts, then the same code fills a buffer of that size,
// so both passes must emit the same bytes. For a row of 300 pixels, 200 transparent and then 100
// opaque, the bytes are 03 00 FF C9 64: count 3, transparent 127 and 73, opaque 100.
int Image::Compress(bool write) {
    uint32_t total = 0;
    uint8_t* out = nullptr;
    if (write) {
        DropDrawCaches();
        delete[] runList;
        runList = nullptr;
        runListSize = 0;
        total = static_cast<uint32_t>(Compress(false));
        out = new (std::nothrow) uint8_t[std::max<uint32_t>(total, 1)];
        if (!out) {
            GfxLog("Fehler: Image.Compress Could'nt allocate memory for List.");
            return 0;
        }
    }
    const bool classify = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    // GetPixel returns 24 bits at this depth, so a higher byte left in the transparent colour
    // would keep pixels from matching.
    const uint32_t key = depth == 24 ? (transparentColor & 0xFFFFFF) : transparentColor;
    uint32_t pos = 0;
    auto emit = [&](uint8_t b) {
        if (out) out[pos] = b;
        ++pos;
    };
    for (int y = 0; y < height; ++y) {
        const uint32_t countAt = pos;
        pos += 2;
        auto run = [&](bool transparent, int len) {
            const uint8_t flag = transparent ? 0x80 : 0x00;
            // A run over the whole row is one byte with length 0, whatever the width.
            if (len == width) {
                emit(flag);
                return;
            }
            if (len > 127) {
                // Splits off full runs of 127 so that 1 to 127 pixels remain: 200 gives one full
                // run and 73, 254 gives one and 127, 255 gives two and 1. A remainder of 0 must
                // not occur, as it would be read as a whole row.
                const int full = (len - 128) / 127 + 1;
                for (int i = 0; i < full; ++i)
                    emit(flag | 127);
                len -= full * 127;
            }
            emit(static_cast<uint8_t>(flag | len));
        };
        bool current = false;
        int len = 0;
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            if (classify)
                v = GetPixel(x, y);
            else
                v = GetPixel(x, y); // reports the unsupported depth and counts as 0
            if (depth == 24) v &= 0xFFFFFF;
            const bool transparent = v == key;
            if (len > 0 && transparent != current) {
                run(current, len);
                len = 0;
            }
            current = transparent;
            ++len;
        }
        if (len > 0) run(current, len);
        // Each run byte covers at least one pixel, so the count is at most the width and fits in
        // 16 bits.
        const uint32_t count = pos - countAt - 2;
        if (out) {
            out[countAt] = static_cast<uint8_t>(count);
            out[countAt + 1] = static_cast<uint8_t>(count >> 8);
        }
    }
    if (write) {
        runList = out;
        runListSize = pos;
    }
    return static_cast<int>(pos);
}

// Returns false with the pixels unchanged when the depths are equal, the pair is not supported,
// the palette for depth 8 is missing or memory runs out. The run list is kept on success, since
// its lengths count pixels and not bytes.
bool Image::Convert(int to, const Palette* palette) {
    const int from = depth;
    if (to == from) return false;
    auto baustelle = [&] {
        GfxLog("Fehler: Image.Convert Baustelle (%d to %d).", from, to);
        return false;
    };
    if (from == 1 || from == 2 || from == 4 || (from == 15 && (to == 1 || to == 2 || to == 4))) {
        GfxLog("Fehler: Image.Convert Unsupported Format %lu.", static_cast<unsigned long>(from));
        return false;
    }
    const bool direct = to == 15 || to == 16 || to == 24 || to == 32;
    bool supported = false;
    switch (from) {
    case 8:
        supported = direct;
        break;
    case 15:
        supported = to == 16 || to == 24 || to == 32;
        break;
    case 16:
        supported = to == 15 || to == 24;
        if (!supported) GfxLog("Fehler: Image.Convert Baustelle (%d to %d).", from, to);
        break;
    case 24:
        supported = to == 15 || to == 16 || to == 32;
        break;
    case 32:
        supported = to == 15 || to == 16 || to == 24;
        break;
    default:
        break;
    }
    if (!supported) return baustelle();
    if (from == 8 && !palette) {
        GfxLog("Fehler: Image.Convert No Palette (%d to %d).", from, to);
        return false;
    }

    // 0x00RRGGBB of a source pixel, or the direct conversions that do not pass through 8 bits.
    auto toRGB = [&](uint32_t p) -> uint32_t {
        switch (from) {
        case 8: {
            if (palette->GetCount() <= 0 || p >= static_cast<uint32_t>(palette->GetCount())) return 0;
            const uint8_t* e = palette->GetEntries() + p * 3;
            return static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
        }
        case 15:
            return Rgb555ToRgb(p);
        case 16: // only into 24: shifted channels, low bits zero
            return ((p >> 8) & 0xF8) << 16 | ((p >> 3) & 0xFC) << 8 | ((p & 0x1F) << 3 & 0xFF);
        default:
            return p & 0xFFFFFF;
        }
    };
    auto convertValue = [&](uint32_t p) -> uint32_t {
        // The two 16-bit layouts are rearranged directly. Going to 5-5-5 drops the lowest green
        // bit, so 0xF81F gives 0x7C00 | 0x1F = 0x7C1F; the other way widens green to 6 bits.
        if (from == 15 && to == 16) return (p >> 10 & 31) << 11 | Widen5To6(p >> 5 & 31) << 5 | (p & 31);
        if (from == 16 && to == 15) return ((p >> 6) << 5 & 0x7FFF) | (p & 0x1F);
        const uint32_t rgb = toRGB(p);
        const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
        switch (to) {
        case 15:
            return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        case 16:
            return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        default:
            return rgb;
        }
    };

    const int w = width, h = height;
    const int newLine = BytesPerLineFor(w, to);
    uint8_t* fresh = nullptr;
    if (static_cast<size_t>(newLine) * h > 0) {
        fresh = new (std::nothrow) uint8_t[static_cast<size_t>(newLine) * h]();
        if (!fresh) return false;
    }
    const int outBytes = GetFaktor(to);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = convertValue(GetPixel(x, y));
            uint8_t* p = fresh + static_cast<size_t>(y) * newLine + static_cast<size_t>(x) * outBytes;
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            if (outBytes >= 3) p[2] = static_cast<uint8_t>(v >> 16);
            if (outBytes == 4) p[3] = 0;
        }
    // Here the transparent colour goes through the same function as the pixels, so pixels that
    // matched it still match; at depth 8 this turns an index into a colour.
    if (from == 8 || (from == 15 && to == 16) || (from == 16 && to == 15))
        transparentColor = convertValue(transparentColor);
    delete[] data;
    data = fresh;
    depth = static_cast<uint8_t>(to);
    return true;
}

// Copies a rectangle into a new image that the caller owns; its transparent colour is 0 and it has
// no run list. Null means that there are no pixels or that the corner lies beyond the right or
// bottom edge.
Image* Image::GetSubImage(int x, int y, int w, int h) const {
    if (!data || x >= width || y >= height) return nullptr;
    auto* sub = new Image(w, h, depth, 0, 0);
    ContextDescriptor source(*this);
    ContextDescriptor target(*sub);
    source.CopyArea(x, y, w, h, 0, 0, &target);
    return sub;
}

// Fills the whole image from the page, starting at x, y; the size is the image's own, so Create
// has to come first. The page's descriptor is made and used between GFXBegin and GFXEnd.
bool Image::CopyFromPage(GFXPage* page, int x, int y) {
    if (!page) return false;
    page->GFXBegin();
    ContextDescriptor source(*page);
    ContextDescriptor target(*this);
    source.CopyArea(x, y, width, height, 0, 0, &target);
    page->GFXEnd();
    return true;
}

bool Image::GetNewImage(GFXPage* page, int x, int y, int w, int h) {
    if (!page) {
        GfxLog("Fehler: Image.GetNewImage No ActualPage.");
        return false;
    }
    Create(w, h, page->GetDepth(), 0, 0);
    return CopyFromPage(page, x, y);
}

} // namespace Nuvo::Graphic
