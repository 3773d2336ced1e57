/*
 * Walks a memory buffer from one Ogg page to the next, using the lengths in each header to find
 * where the following page starts. The walk stops at the first page that is cut short or whose
 * stored checksum differs from the computed one. The audio packets inside the pages are not
 * interpreted.
 */
#include "modules/tunara/OggPages.h"

#include <cstring>

namespace tunara {

namespace {

// The Ogg checksum: CRC-32 with the polynomial 0x04C11DB7, no reflection, initial value 0.
uint32_t PageCrc(const uint8_t* page, size_t size) {
    // Built on the first call and then shared; C++ makes this initialisation thread-safe. An entry
    // is its index byte after eight shift steps, so entry[1] is 0x04C11DB7.
    static const auto table = [] {
        struct Table {
            uint32_t entry[256];
        } t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t.entry[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        // The checksum field itself (bytes 22 to 25) counts as zero.
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ table.entry[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

bool CheckOggPages(const uint8_t* data, size_t size, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    constexpr size_t kHeader = 27;
    bool pages = false, lastEnds = false;
    size_t at = 0;
    while (at < size) {
        const size_t left = size - at;
        const uint8_t* page = data + at;
        // Bytes that do not start a page: not Ogg at all, or damage between pages.
        if (std::memcmp(page, "OggS", left < 4 ? left : 4) != 0)
            return fail(pages ? "damaged Ogg page" : "not an Ogg file");
        if (left < kHeader) return fail("file ends inside an Ogg page (truncated)");
        const size_t segments = page[26];
        // The segment table must be inside the buffer before the loop below reads it.
        if (left < kHeader + segments) return fail("file ends inside an Ogg page (truncated)");
        size_t body = 0;
        // Segment lengths add up to the body size: two segments of 255 and 10 give 265, so the
        // page takes 27 + 2 + 265 = 294 bytes.
        for (size_t i = 0; i < segments; ++i)
            body += page[kHeader + i];
        const size_t total = kHeader + segments + body;
        if (left < total) return fail("file ends inside an Ogg page (truncated)");
        if (page[4] != 0 || PageCrc(page, total) != Le32(page + 22))
            return fail(pages ? "damaged Ogg page" : "not an Ogg file");
        pages = true;
        // Overwritten by each page, so after the loop it tells about the last one only.
        lastEnds = (page[5] & 0x04) != 0;
        at += total;
    }
    if (!pages) return fail("not an Ogg file");
    if (!lastEnds) return fail("no end-of-stream page (truncated)");
    return true;
}

} // namespace tunara
