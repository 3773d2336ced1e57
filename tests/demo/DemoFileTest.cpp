// The demo file on its own: what is written is read back the same, and damaged or hostile bytes
// are refused with a message, never a crash or a huge allocation. Also the comparisons a played
// demo ends with (level files, traces).

#include "game/DemoFile.h"
#include "game/DemoSession.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vantor;
using platform::journal::Event;

namespace {

// The meaning of the last values depends on the kind. For DeviceState, target is the device,
// message the size of its state in bytes, and changes the list of offsets with their new values;
// Resize carries width and height in w and l.
Event Make(uint8_t kind, uint32_t target, uint32_t call, uint32_t message = 0, uint64_t w = 0, int64_t l = 0,
           std::vector<platform::journal::StateChange> changes = {}) {
    Event e;
    e.kind = kind;
    e.target = target;
    e.call = call;
    e.message = message;
    e.wParam = w;
    e.lParam = l;
    e.changes = std::move(changes);
    return e;
}

// A state of `size` bytes, each set to 7.
std::vector<platform::journal::StateChange> Sevens(uint32_t size) {
    std::vector<platform::journal::StateChange> changes;
    // Every byte is listed as changed, which gives the longest change list a state of this size
    // can need.
    for (uint32_t i = 0; i < size; ++i)
        changes.push_back({i, 7});
    return changes;
}

// The reference demo for the tests below. It fills the fields with distinct values and covers the
// edge cases, such as a missing level, a binding of -1 and passes without events, so that a field
// lost in the file shows up in the comparison.
Demo Sample() {
    Demo d;
    d.seed = 77;
    d.level = 3;
    d.recordedHeadless = true;
    d.stepNs = 10000000;
    d.switches = {"-w"};
    d.levels = {{"data/level1.dat", true, 1234, 0xDEADBEEF}, {"data/level2.dat", false, 0, 0}};
    d.bindings = {5, 6, 7, -1};
    auto& sys = d.journal.system;
    sys.keyboardDelay = 2;
    sys.keyboardSpeed = 20;
    sys.mouseButtonsSwapped = true;
    sys.devicesOpened = true;
    sys.virtualKeys[0x1E] = 'A';
    platform::journal::Device keyboard{"Keyboard", 0x13, false, true, {{"Esc", 4, 1, 0, false, 0, 0}}};
    platform::journal::Device pad{"Pad", 0x15, true, true, {{"X", 2, 0, 1, true, 0, 65535}}};
    sys.devices = {keyboard, pad};
    d.journal.passes.resize(5);
    d.journal.passes[1].frameNs = 10000000;
    // The DeviceState event with target 0, call 1 and size 4 is found again by exactly these bytes
    // in the damaged-file test, so changing it here means changing the search there.
    d.journal.passes[1].events = {Make(Event::Queue, 0, 1, 0x100, 0x27, 0x014D0001),
                                  Make(Event::Queue, UINT32_MAX, 2, 0x10, 0, -5),
                                  Make(Event::DeviceState, 0, 1, 4, 0, 0, {{1, 0x80}}),
                                  Make(Event::DeviceState, 1, 1, 300, 0, 0, Sevens(300))};
    d.journal.passes[2].frameNs = 10000000;
    // Differs from stepNs, so the frame time has to be stored for the pass itself.
    d.journal.passes[3].frameNs = 16700001;
    // The cursor's -3 goes through uint32_t and is kept as 0xFFFFFFFD; without the cast it would
    // be sign-extended to all 64 bits of wParam.
    d.journal.passes[3].events = {Make(Event::Activate, 0, 1),
                                  Make(Event::Deactivate, 0, 3),
                                  Make(Event::Resize, 0, 2, 0, 960, 600),
                                  Make(Event::DeviceState, 0, 2, 4, 0, 0, {{1, 0}}),
                                  Make(Event::Cursor, 0, 1, 1, static_cast<uint32_t>(-3), 250),
                                  Make(Event::ActiveWindow, 0, 1, 1),
                                  Make(Event::MouseButtons, 0, 4, 5)};
    d.journal.passes[4].frameNs = 0;
    d.trace = "frame=0 state=GSMenu\nframe=3 state=GSGame\n";
    return d;
}

// Gives the decoder's message, or an empty string on success. A failure without a message becomes
// "?", so it can never pass for a success.
std::string Decoded(const std::vector<uint8_t>& bytes, Demo& out) {
    std::string error;
    return DecodeDemo(bytes.data(), bytes.size(), out, error) ? "" : (error.empty() ? "?" : error);
}

// Overwrites four bytes in little-endian order and never grows the vector, so at + 4 must not
// exceed its size.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Re-signs the bytes after an edit, so that only the edit itself is judged.
void Resign(std::vector<uint8_t>& b) {
    // The file ends with twelve bytes: the tag "END ", a size and the checksum. The checksum
    // covers everything before the tag, so it must be computed after all other edits.
    const size_t end = b.size() - 12;
    ASSERT_EQ(std::memcmp(&b[end], "END ", 4), 0);
    PutU32(b, end + 8, Crc32(b.data(), end));
}

// Walks the chunks by their sizes instead of searching for the tag's letters, which could also
// occur inside the data. The walk starts behind eight bytes of magic and four of version. The
// result 0 means not found, as no chunk can start there.
size_t ChunkAt(const std::vector<uint8_t>& b, const char* tag) {
    for (size_t i = 12; i + 8 <= b.size();) {
        if (std::memcmp(&b[i], tag, 4) == 0) return i;
        // Skips tag, size and data. The top byte is widened first, because shifting a byte of 0x80
        // or more by 24 would not fit into an int.
        i += 8 + (b[i + 4] | b[i + 5] << 8 | b[i + 6] << 16 | uint32_t(b[i + 7]) << 24);
    }
    return 0;
}

TEST(DemoFile, WhatIsWrittenIsReadBackTheSame) {
    const Demo d = Sample();
    const std::vector<uint8_t> bytes = EncodeDemo(d);
    Demo back;
    ASSERT_EQ(Decoded(bytes, back), "");
    // Compares the whole structure, so a new field is covered only if the comparison of Demo
    // includes it and Sample gives it a value of its own.
    EXPECT_EQ(back, d);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "VNTRDEMO");
    EXPECT_EQ(bytes[8], 1); // version 1, little-endian
}

TEST(DemoFile, EveryCutAndEveryFlippedByteIsRefused) {
    const std::vector<uint8_t> bytes = EncodeDemo(Sample());
    // Starts with no bytes at all and stops one short of the full length, so cuts inside the
    // header, between chunks and within the trailer all occur.
    for (size_t n = 0; n < bytes.size(); ++n) {
        Demo out;
        EXPECT_NE(Decoded(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), out), "") << "cut at " << n;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<uint8_t> b = bytes;
        // Flips a single bit and does not sign again. Bytes of the trailer, which lie outside the
        // range of the checksum, have to be refused as well.
        b[i] ^= 0x20;
        Demo out;
        EXPECT_NE(Decoded(b, out), "") << "byte " << i;
    }
}

TEST(DemoFile, DamagedFilesSayWhatIsWrong) {
    const std::vector<uint8_t> good = EncodeDemo(Sample());
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*edit)(std::vector<uint8_t>&);
        const char* message;
    };
    // The first three edits leave the old checksum in place. Magic and version must therefore be
    // tested before it, or both cases would report the checksum instead. The other edits sign
    // again to get past it.
    const Case cases[] = {
        {"another magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a demo file"},
        {"a later version", [](std::vector<uint8_t>& b) { PutU32(b, 8, 2); }, "version 2 is not supported"},
        {"a flipped bit", [](std::vector<uint8_t>& b) { b[20] ^= 1; }, "checksum"},
        {"a huge pass count",
         [](std::vector<uint8_t>& b) {
             // The pass count follows the tag and the size, hence offset 8. It must be held
             // against the bytes left before room is made for that many passes.
             PutU32(b, ChunkAt(b, "PASS") + 8, 0xFFFFFFF0u);
             Resign(b);
         },
         "count too large"},
        {"a chunk longer than the file",
         [](std::vector<uint8_t>& b) {
             // Offset 4 is the chunk's size. Resign still works afterwards, as it finds the
             // trailer from the end of the file and not through the chunk sizes.
             PutU32(b, ChunkAt(b, "TRCE") + 4, 0x7FFFFFFF);
             Resign(b);
         },
         "past the end"},
        {"a device state over the limit",
         [](std::vector<uint8_t>& b) {
             // The first device-state event of pass 1: its size varint follows kind, target, call.
             const size_t pass = ChunkAt(b, "PASS") + 12;
             for (size_t i = pass; i + 3 < b.size(); ++i)
                 if (b[i] == Event::DeviceState && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] == 4) {
                     // Seven bits per byte, lowest group first: three empty groups and then 1
                     // shifted by 21, which is 2097152.
                     std::vector<uint8_t> big = {0x80, 0x80, 0x80, 0x01}; // 2 MiB
                     b.erase(b.begin() + static_cast<long>(i + 3));
                     b.insert(b.begin() + static_cast<long>(i + 3), big.begin(), big.end());
                     const size_t at = ChunkAt(b, "PASS");
                     // One byte became four, so the chunk grew by three, and its size must follow
                     // or the decoder would fail on the structure instead of the limit. Only the
                     // two low size bytes are read, so the sample's PASS chunk has to stay below
                     // 65536 bytes.
                     PutU32(b, at + 4, (b[at + 4] | b[at + 5] << 8) + 3);
                     break;
                 }
             Resign(b);
         },
         "device state too large"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        c.edit(b);
        Demo out;
        const std::string error = Decoded(b, out);
        // Looks for a part of the message only, so the decoder may add details around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

// Bytes of a demo whose PASS chunk is `passes` (a u32 count and the passes), the rest minimal.
std::vector<uint8_t> WithPasses(const std::vector<uint8_t>& passes) {
    Demo d = Sample();
    d.journal.passes.clear();
    std::vector<uint8_t> b = EncodeDemo(d);
    const size_t at = ChunkAt(b, "PASS");
    // With no passes the chunk holds just its four-byte count, which is cut out here and replaced
    // by the caller's count and passes.
    b.erase(b.begin() + static_cast<long>(at + 8), b.begin() + static_cast<long>(at + 12));
    b.insert(b.begin() + static_cast<long>(at + 8), passes.begin(), passes.end());
    // Size first, checksum second: Resign has to see the final bytes.
    PutU32(b, at + 4, static_cast<uint32_t>(passes.size()));
    Resign(b);
    return b;
}

// One pass (flags 2) holding `count` copies of `event`.
std::vector<uint8_t> OnePass(const std::vector<uint8_t>& event, uint32_t count) {
    // The first four bytes are the pass count 1, the fifth the flags.
    std::vector<uint8_t> b = {1, 0, 0, 0, 2};
    // Writes the count as a varint, with the high bit set on all bytes but the last. 150000
    // becomes F0 93 09, that is 112 + 19 * 128 + 9 * 16384. A count of 0 still gives one byte.
    for (uint32_t v = count; ; v >>= 7) {
        b.push_back(static_cast<uint8_t>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
        if (v < 0x80) break;
    }
    b.reserve(b.size() + event.size() * count);
    for (uint32_t i = 0; i < count; ++i)
        b.insert(b.end(), event.begin(), event.end());
    return b;
}

TEST(DemoFile, HostileCountsStayWithinASmallMultipleOfTheFileOrAreRefused) {
    // 150 000 polls of a 64 KiB state that change nothing: kept as what changed, so the demo takes
    // a small multiple of its bytes instead of 150 000 copies of the state.
    const std::vector<uint8_t> quiet = WithPasses(OnePass({Event::DeviceState, 0, 1, 0x80, 0x80, 0x04, 0}, 150000));
    Demo d;
    ASSERT_EQ(Decoded(quiet, d), "");
    // The events take seven bytes each, 1050000 in all, so the limit is roughly 34 MB. Full copies
    // of the state would need 150000 * 65536 bytes, almost 10 GB.
    EXPECT_LE(MemoryOf(d), 32 * quiet.size());
    // Six million three-byte events would take far more than the file: refused before anything
    // is allocated for them.
    Demo big;
    // The file is about 18 MB and well formed, with a count that matches its events, so only the
    // estimate of the memory they would need can refuse it.
    EXPECT_NE(Decoded(WithPasses(OnePass({Event::Activate, 0, 1}, 6000000)), big).find("MiB of memory"),
              std::string::npos);
    // A pump no run reaches (the loop that waits for it would spin for minutes).
    Demo far;
    // The five bytes from 0xFF to 0x0F are the varint for 0xFFFFFFFF, the largest 32-bit call
    // number.
    EXPECT_NE(Decoded(WithPasses(OnePass({Event::Activate, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 1)), far)
                  .find("event number out of range"),
              std::string::npos);
    // Call numbers start at 1, so 0 is out of range at the other end.
    EXPECT_NE(Decoded(WithPasses(OnePass({Event::Activate, 0, 0}, 1)), far).find("event number out of range"),
              std::string::npos);
}

TEST(DemoCompare, TracesReportTheFirstDifferentLine) {
    struct Case {
        const char *recorded, *played, *expected;
    };
    const Case cases[] = {
        {"a\nb\n", "a\nb\n", ""},
        {"a\nb\n", "a\nc\n", "line 2:\n  recorded: b\n  played:   c"},
        {"a\nb\n", "a\n", "line 2:\n  recorded: b\n  played:   (the played trace ends here)"},
        {"a\n", "a\nb\n", "line 2:\n  recorded: (the recorded trace ends here)\n  played:   b"},
    };
    for (const Case& c : cases) {
        const std::string report = CompareTraces(c.recorded, c.played);
        // The empty case needs its own branch: searching for an empty string succeeds in every
        // report and would check nothing.
        if (*c.expected == 0)
            EXPECT_EQ(report, "");
        else
            EXPECT_NE(report.find(c.expected), std::string::npos) << report;
    }
}

TEST(DemoCompare, LevelFilesMustBeTheRecordedOnes) {
    const std::vector<DemoLevel> now = {{"data/level1.dat", true, 10, 1}, {"data/level2.dat", false, 0, 0}};
    // A level missing both when recorded and now counts as unchanged.
    EXPECT_EQ(CompareLevels(now, now, {"data/level1.dat", "data/level2.dat"}), "");
    // The size is the same and only the checksum differs, so comparing sizes alone would miss
    // this.
    EXPECT_NE(
        CompareLevels({{"data/level1.dat", true, 10, 2}}, now, {"data/level1.dat"}).find("data/level1.dat is not the file"),
        std::string::npos);
    // Here the size differs while the checksum is equal, so both have to be compared.
    EXPECT_NE(CompareLevels({{"data/level1.dat", true, 11, 1}}, now, {"data/level1.dat"}).find("changed"), std::string::npos);
    EXPECT_NE(CompareLevels({{"data/level2.dat", true, 0, 0}}, now, {"data/level2.dat"}).find("missing now"),
              std::string::npos);
    EXPECT_NE(CompareLevels({{"data/level9.dat", true, 0, 0}}, now, {"data/level9.dat"}).find("not a level file"),
              std::string::npos);
    // A level the run never used may have changed.
    EXPECT_EQ(CompareLevels({{"data/level1.dat", true, 10, 2}, now[1]}, now, {"data/level2.dat"}), "");
    // A level it used must be in the demo's list, or nothing could be checked.
    EXPECT_NE(CompareLevels({}, now, {"data/level1.dat"}).find("data/level1.dat was played but the demo does not"),
              std::string::npos);
}

TEST(DemoCompare, TheLevelsARunUsedComeFromItsTrace) {
    using V = std::vector<std::string>;
    EXPECT_EQ(UsedLevels("frame=0 state=GSMenu\n"), V{});
    // Each level number in the trace becomes a file name, in the order of the frames.
    EXPECT_EQ(UsedLevels("frame=3 level=3\nframe=900 level=4\n"), (V{"data/level3.dat", "data/level4.dat"}));
    // The editor's state names no level, so all four files are taken as used rather than none.
    EXPECT_EQ(UsedLevels("frame=3 state=GSEdit\n").size(), 4u);
}

} // namespace
