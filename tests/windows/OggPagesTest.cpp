// The Windows music module's own check of Ogg pages, run here on the generated menu track: an
// intact file passes; a cut, damaged, foreign or unfinished one is refused with the reason the
// libogg-based check of the Linux module gives.
#include "modules/tunara/OggPages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> MenuTrack() {
    std::ifstream in(VANTOR_PROGRAM_DIR "/sounds/menu.ogg", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Offset of the last page (the one that ends the stream).
size_t LastPage(const std::vector<uint8_t>& b) {
    size_t last = 0;
    for (size_t i = 0; i + 4 <= b.size(); ++i)
        if (b[i] == 'O' && b[i + 1] == 'g' && b[i + 2] == 'g' && b[i + 3] == 'S') last = i;
    return last;
}

std::string Verdict(const std::vector<uint8_t>& b) {
    std::string why;
    return tunara::CheckOggPages(b.data(), b.size(), &why) ? "ok" : why;
}

} // namespace

TEST(OggPages, JudgesFilesAsTheLinuxModuleDoes) {
    const std::vector<uint8_t> track = MenuTrack();
    ASSERT_GT(track.size(), 10000u) << "sounds/menu.ogg is built by the Linux build";

    std::vector<uint8_t> cut(track.begin(), track.begin() + track.size() / 2);
    std::vector<uint8_t> flipped = track;
    flipped[track.size() / 2] ^= 0x40;
    std::vector<uint8_t> unfinished(track.begin(), track.begin() + LastPage(track));
    std::vector<uint8_t> garbageAfter = track;
    garbageAfter.insert(garbageAfter.end(), {'x', 'y', 'z'});
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};

    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        const char* verdict;
    } cases[] = {
        {"intact", track, "ok"},
        {"cut in half", cut, "file ends inside an Ogg page (truncated)"},
        {"one byte changed", flipped, "damaged Ogg page"},
        {"last page missing", unfinished, "no end-of-stream page (truncated)"},
        {"bytes after the end", garbageAfter, "damaged Ogg page"},
        {"not Ogg", text, "not an Ogg file"},
        {"empty", std::vector<uint8_t>(), "not an Ogg file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Verdict(c.bytes), c.verdict) << c.name;
}
