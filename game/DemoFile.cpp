/*
 * Turns a Demo into one block of bytes and back, and carries that block to and from disk. The
 * block is eight magic bytes, a 32-bit version and a row of tagged, length-prefixed chunks, closed
 * by an end chunk with the CRC-32 of what stands before it. Encoding appends to a single Writer;
 * decoding gives each chunk its own bounded Reader, whose first error sticks, so several fields
 * can be read before ok is tested. Encoders and decoders come in pairs that must agree on the
 * order and width of their fields, so a change to one side needs the same change on the other.
 */
#include "game/DemoFile.h"

#include "framework/FileStream.h"

#include <cstring>

namespace Vantor {

using platform::journal::Event;

namespace {

// Eight characters without a closing zero, so they are copied and compared by count. With the four
// version bytes behind them the chunks start at offset 12.
constexpr char kMagic[8] = {'V', 'N', 'T', 'R', 'D', 'E', 'M', 'O'};
// Limits for reading: counts and lengths come out of the file, so they are bounded before memory
// is set aside for them.
constexpr uint32_t kMaxString = 4096;
constexpr uint32_t kMaxState = 65536;
constexpr uint32_t kMaxDevices = 64;
constexpr uint32_t kMaxObjects = 4096;
// Pumps, polls and queries of one loop pass: a real pass makes a handful.
constexpr uint32_t kMaxCall = 1000000;
// What the passes of a demo may take in memory once read (a real one takes a few MiB).
constexpr uint64_t kMaxFootprint = 256ull * 1024 * 1024;

// Appends to one growing byte vector. Fixed-width numbers go out lowest byte first whatever the
// machine's own order: U32(0x0A0B) gives 0B 0A 00 00.
class Writer {
  public:
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes
    // AC 02. The loop tests at its end so that 0 still writes one byte.
    void Var(uint64_t v) {
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            if (v) b |= 0x80;
            bytes.push_back(b);
        } while (v);
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short in Var: 0, -1,
    // 1, -2 become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
    void Zig(int64_t v) { Var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void Str(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // A chunk: its tag, then the payload that `fill` writes, its length put in front of it.
    template <class F> void Chunk(const char* tag, F fill) {
        bytes.insert(bytes.end(), tag, tag + 4);
        // Remembers the place of the length as an index, not a pointer, because fill may make the
        // vector reallocate. Four zero bytes hold the place until the payload's size is known.
        const size_t at = bytes.size();
        U32(0);
        fill();
        // The 4 takes the length field itself out of the count: a payload of 5 bytes ends at at +
        // 9 and gives 5.
        const uint32_t length = static_cast<uint32_t>(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(length >> (8 * i));
    }
};

// Reads within a bounded block; the first failure sticks and names what was being read.
class Reader {
  public:
    // Keeps only the pointer, so the block must outlive the Reader and those made from it by Sub.
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok = true;
    std::string what;

    size_t Left() const { return n_ - at_; }
    // Keeps the first reason, since later failures are usually its consequences. It returns false
    // so that a decoder can leave with "return r.Fail(...)".
    bool Fail(const std::string& why) {
        if (ok) what = why;
        ok = false;
        return false;
    }
    bool Take(void* out, size_t count, const char* name) {
        if (!ok) return false;
        // Compares with what is left instead of adding to at_, so a huge count cannot wrap around.
        // After a failure nothing more is copied, and U8 and U32 hand back 0.
        if (count > Left()) return Fail(std::string("cut short in ") + name);
        std::memcpy(out, p_ + at_, count);
        at_ += count;
        return true;
    }
    uint8_t U8(const char* name) {
        uint8_t v = 0;
        Take(&v, 1, name);
        return v;
    }
    uint32_t U32(const char* name) {
        uint8_t b[4] = {};
        Take(b, 4, name);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    uint64_t U64(const char* name) {
        // The low half needs a statement of its own: within one expression the order of the two
        // reads would be unspecified.
        const uint64_t lo = U32(name);
        return lo | uint64_t(U32(name)) << 32;
    }
    uint64_t Var(const char* name) {
        uint64_t v = 0;
        // Ten groups at most, at shifts 0 to 63. The tenth has room for a single bit, so a byte
        // above 1 there, which includes one asking for an eleventh, is refused.
        for (int shift = 0; shift < 70; shift += 7) {
            const uint8_t b = U8(name);
            if (!ok) return 0;
            if (shift == 63 && b > 1) break;
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(std::string("a number out of range in ") + name);
        return 0;
    }
    uint32_t Var32(const char* name) {
        const uint64_t v = Var(name);
        if (v > UINT32_MAX) Fail(std::string("a number out of range in ") + name);
        return static_cast<uint32_t>(v);
    }
    int64_t Zig(const char* name) {
        const uint64_t v = Var(name);
        // Undoes the folding of Writer::Zig: 3 gives 1 ^ -1, which is -2.
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    std::string Str(const char* name) {
        const uint32_t length = U32(name);
        if (!ok) return {};
        // Tested before the string is built, so a false length neither allocates nor reads past
        // the block.
        if (length > kMaxString || length > Left()) {
            Fail(std::string("a text too long in ") + name);
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + at_), length);
        at_ += length;
        return s;
    }
    // A count of items that take at least `minBytes` each: refused when the block cannot hold them.
    uint32_t Count(const char* name, size_t minBytes, uint32_t limit) {
        // The product is taken in 64 bits so that it cannot wrap. With 100 bytes left and 22 bytes
        // per item, 4 items pass and 5 are refused. On failure the result is 0, so the caller's
        // loop does not run.
        const uint32_t n = U32(name);
        if (ok && (n > limit || uint64_t(n) * minBytes > Left()))
            Fail(std::string("a count too large in ") + name);
        return ok ? n : 0;
    }
    // Does not check the length: the caller must have compared it with Left() first. This Reader
    // moves past the part at once, however much of it the new one reads.
    Reader Sub(size_t length) {
        Reader r(p_ + at_, length);
        at_ += length;
        return r;
    }

  private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
};

void EncodePasses(Writer& w, const platform::journal::Journal& journal) {
    w.U32(static_cast<uint32_t>(journal.passes.size()));
    // Frame time of the previous pass; a time is written only when it differs. Times 16, 16, 20
    // set flag 1 on the first and third pass, and a quiet pass at a steady rate costs one byte.
    uint64_t frame = 0;
    for (const platform::journal::Pass& pass : journal.passes) {
        uint8_t flags = 0;
        if (pass.frameNs != frame) flags |= 1;
        if (!pass.events.empty()) flags |= 2;
        w.U8(flags);
        if (flags & 1) w.Var(pass.frameNs);
        frame = pass.frameNs;
        if (!(flags & 2)) continue;
        w.Var(pass.events.size());
        for (const Event& e : pass.events) {
            w.U8(e.kind);
            w.Var(e.target);
            w.Var(e.call);
            switch (e.kind) {
            case Event::Queue:
            case Event::Resize:
                w.Var(e.message);
                w.Var(e.wParam);
                w.Zig(e.lParam);
                break;
            case Event::DeviceState: {
                w.Var(e.message);
                w.Var(e.changes.size());
                // Offsets are written as gaps, which keeps them short: 4, 5, 12 go out as 4, 1, 7.
                // The changes must therefore stand in strictly ascending order; DecodePasses
                // refuses a gap of 0 after the first change.
                uint32_t previous = 0;
                for (const platform::journal::StateChange& c : e.changes) {
                    w.Var(c.offset - previous);
                    w.U8(c.value);
                    previous = c.offset;
                }
                break;
            }
            case Event::Cursor:
                w.Var(e.message);
                // Narrowed to a signed 32-bit number first, so that a negative value held in the
                // unsigned wParam stays short: 0xFFFFFFFF is written as -1, in one byte.
                w.Zig(static_cast<int32_t>(static_cast<uint32_t>(e.wParam)));
                w.Zig(e.lParam);
                break;
            case Event::Activate:
            case Event::Deactivate:
                break;
            // Kinds with nothing but a message. The decoder names its kinds one by one, so a new
            // kind needs a case there as well.
            default:
                w.Var(e.message);
                break;
            }
        }
    }
}

// The shift by 20 turns bytes into MiB for the message. Returns false, like Fail.
bool TooBig(Reader& r) {
    return r.Fail("it would need more than " + std::to_string(kMaxFootprint >> 20) +
                  " MiB of memory to play");
}

bool DecodePasses(Reader& r, platform::journal::Journal& journal) {
    // A pass takes at least one byte, its flags, which bounds the count by the size of the chunk.
    const uint32_t count = r.Count("PASS", 1, Demo::kMaxPasses);
    journal.passes.clear();
    journal.passes.reserve(count);
    // Running total of the memory the passes take, which can be far more than their bytes in the
    // file. It is raised and tested before events or changes are reserved.
    uint64_t footprint = uint64_t(count) * sizeof(platform::journal::Pass);
    uint64_t frame = 0;
    for (uint32_t p = 0; p < count && r.ok; ++p) {
        platform::journal::Pass pass;
        const uint8_t flags = r.U8("PASS");
        // An unknown flag could announce data this reader would not know how to step over, so it
        // ends the read.
        if (flags & ~3u) return r.Fail("an unknown pass flag in PASS");
        // Without flag 1 the pass takes over the time of the one before it; the first pass then
        // has 0.
        if (flags & 1) frame = r.Var("PASS");
        if (frame > 3600ull * 1000000000ull) return r.Fail("a frame time over an hour in PASS");
        pass.frameNs = frame;
        if (flags & 2) {
            const uint64_t events = r.Var("PASS");
            // An event takes at least three bytes: kind, target and call. With 10 bytes left, 3
            // events are the most that can follow. A count of 0 is refused because the encoder
            // leaves flag 2 clear for a pass without events.
            if (events == 0 || events > r.Left() / 3) return r.Fail("an event count too large in PASS");
            footprint += events * sizeof(Event);
            if (footprint > kMaxFootprint) return TooBig(r);
            pass.events.reserve(events);
            for (uint64_t i = 0; i < events && r.ok; ++i) {
                Event e;
                e.kind = r.U8("PASS");
                e.target = r.Var32("PASS");
                e.call = r.Var32("PASS");
                // Calls and pumps are counted from 1 within a pass; a run never comes near the limit.
                if (r.ok && (e.call == 0 || e.call > kMaxCall)) return r.Fail("an event number out of range in PASS");
                switch (e.kind) {
                case Event::Queue:
                case Event::Resize:
                    e.message = r.Var32("PASS");
                    e.wParam = r.Var("PASS");
                    e.lParam = r.Zig("PASS");
                    break;
                case Event::Activate:
                case Event::Deactivate:
                    break;
                case Event::DeviceState: {
                    const uint64_t size = r.Var("PASS");
                    if (size > kMaxState) return r.Fail("a device state too large in PASS");
                    if (e.target >= kMaxDevices) return r.Fail("a device number out of range in PASS");
                    e.message = static_cast<uint32_t>(size);
                    const uint64_t changes = r.Var("PASS");
                    // Each change touches a different byte of the state, so there cannot be more
                    // changes than bytes; in the file each takes at least two bytes, gap and
                    // value.
                    if (changes > size || changes > r.Left() / 2)
                        return r.Fail("a change count too large in PASS");
                    footprint += changes * sizeof(platform::journal::StateChange);
                    if (footprint > kMaxFootprint) return TooBig(r);
                    e.changes.reserve(changes);
                    uint64_t offset = 0;
                    for (uint64_t c = 0; c < changes && r.ok; ++c) {
                        const uint64_t step = r.Var("PASS");
                        // Only the first gap may be 0, meaning offset 0. Testing the step alone
                        // first keeps the sum from wrapping. In a state of 16 bytes at offset 12,
                        // a step of 3 reaches the last byte and 4 is refused.
                        if ((c > 0 && step == 0) || step >= size || offset + step >= size)
                            return r.Fail("a device change out of range in PASS");
                        offset += step;
                        e.changes.push_back({static_cast<uint32_t>(offset), r.U8("PASS")});
                    }
                    break;
                }
                case Event::Cursor:
                    e.message = r.Var32("PASS");
                    // Passing through 32 bits restores the form the encoder started from: -1
                    // becomes 0xFFFFFFFF, not a 64-bit row of ones.
                    e.wParam = static_cast<uint32_t>(static_cast<int32_t>(r.Zig("PASS")));
                    e.lParam = r.Zig("PASS");
                    break;
                case Event::ActiveWindow:
                case Event::MouseButtons:
                    e.message = r.Var32("PASS");
                    break;
                default:
                    // Events carry no length, so unlike an unknown chunk an unknown event cannot
                    // be skipped.
                    return r.Fail("an unknown event kind in PASS");
                }
                pass.events.push_back(std::move(e));
            }
        }
        journal.passes.push_back(std::move(pass));
    }
    // A failed read merely ends the loops; the journal then holds a partial result, and only this
    // value tells the caller.
    return r.ok;
}

void EncodeSystem(Writer& w, const platform::journal::System& s) {
    w.U32(static_cast<uint32_t>(s.keyboardDelay));
    w.U32(static_cast<uint32_t>(s.keyboardSpeed));
    w.U8(s.mouseButtonsSwapped ? 1 : 0);
    w.U8(s.devicesOpened ? 1 : 0);
    // Exactly 256 bytes go out whatever the size of the list, with zeros for absent entries,
    // because the decoder takes a fixed block.
    for (size_t i = 0; i < 256; ++i)
        w.U8(i < s.virtualKeys.size() ? s.virtualKeys[i] : 0);
    w.U32(static_cast<uint32_t>(s.devices.size()));
    for (const platform::journal::Device& d : s.devices) {
        w.Str(d.name);
        w.U32(d.deviceType);
        w.U8(d.forceFeedback ? 1 : 0);
        w.U8(d.opened ? 1 : 0);
        w.U32(static_cast<uint32_t>(d.objects.size()));
        for (const platform::journal::DeviceObject& o : d.objects) {
            w.Str(o.name);
            w.U32(o.type);
            w.U32(o.dataOffset);
            w.U8(o.axis);
            w.U8(o.forceFeedbackActuator ? 1 : 0);
            // Signed limits travel as their 32-bit pattern, and DecodeSystem casts them back.
            w.U32(static_cast<uint32_t>(o.rangeMin));
            w.U32(static_cast<uint32_t>(o.rangeMax));
        }
    }
}

bool DecodeSystem(Reader& r, platform::journal::System& s) {
    s.keyboardDelay = static_cast<int32_t>(r.U32("SYST"));
    s.keyboardSpeed = static_cast<int32_t>(r.U32("SYST"));
    s.mouseButtonsSwapped = r.U8("SYST") != 0;
    s.devicesOpened = r.U8("SYST") != 0;
    s.virtualKeys.assign(256, 0);
    r.Take(s.virtualKeys.data(), 256, "SYST");
    // The smallest device is 14 bytes: 4 for the length of an empty name, 4 for the type, 2 flags
    // and 4 for the object count. Adding a field changes this number.
    const uint32_t devices = r.Count("SYST", 14, kMaxDevices);
    s.devices.clear();
    for (uint32_t i = 0; i < devices && r.ok; ++i) {
        platform::journal::Device d;
        d.name = r.Str("SYST");
        d.deviceType = r.U32("SYST");
        d.forceFeedback = r.U8("SYST") != 0;
        d.opened = r.U8("SYST") != 0;
        // The smallest object is 22 bytes: name length, type and offset at 4 each, axis and
        // actuator at 1 each, and two range limits at 4 each.
        const uint32_t objects = r.Count("SYST", 22, kMaxObjects);
        for (uint32_t j = 0; j < objects && r.ok; ++j) {
            platform::journal::DeviceObject o;
            o.name = r.Str("SYST");
            o.type = r.U32("SYST");
            o.dataOffset = r.U32("SYST");
            o.axis = r.U8("SYST");
            o.forceFeedbackActuator = r.U8("SYST") != 0;
            o.rangeMin = static_cast<int32_t>(r.U32("SYST"));
            o.rangeMax = static_cast<int32_t>(r.U32("SYST"));
            d.objects.push_back(o);
        }
        s.devices.push_back(std::move(d));
    }
    return r.ok;
}

} // namespace

// Counts passes, events and changes by the same sizes as the footprint in DecodePasses, and adds
// the trace. Names, levels, devices and spare vector capacity are left out.
uint64_t MemoryOf(const Demo& demo) {
    uint64_t total = demo.trace.size() + demo.journal.passes.size() * sizeof(platform::journal::Pass);
    for (const platform::journal::Pass& p : demo.journal.passes)
        for (const Event& e : p.events)
            total += sizeof(Event) + e.changes.size() * sizeof(platform::journal::StateChange);
    return total;
}

// The common reflected CRC-32, one table lookup per byte. Since crc is inverted on entry and on
// return, 0 starts a new sum, and the result for one block can be passed in to carry on with the
// next.
uint32_t Crc32(const uint8_t* bytes, size_t size, uint32_t crc) {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::vector<uint8_t> EncodeDemo(const Demo& demo) {
    Writer w;
    w.bytes.insert(w.bytes.end(), kMagic, kMagic + 8);
    w.U32(Demo::kVersion);
    w.Chunk("OPTS", [&] {
        w.U32(demo.seed);
        w.U32(demo.level);
        w.U8(demo.recordedHeadless ? 1 : 0);
        w.U64(demo.stepNs);
        w.U32(static_cast<uint32_t>(demo.switches.size()));
        for (const std::string& s : demo.switches)
            w.Str(s);
    });
    w.Chunk("LVLS", [&] {
        w.U32(static_cast<uint32_t>(demo.levels.size()));
        for (const DemoLevel& l : demo.levels) {
            w.Str(l.name);
            w.U8(l.present ? 1 : 0);
            w.U64(l.size);
            w.U32(l.crc);
        }
    });
    w.Chunk("BIND", [&] {
        w.U32(static_cast<uint32_t>(demo.bindings.size()));
        for (int32_t b : demo.bindings)
            w.U32(static_cast<uint32_t>(b));
    });
    w.Chunk("SYST", [&] { EncodeSystem(w, demo.journal.system); });
    w.Chunk("PASS", [&] { EncodePasses(w, demo.journal); });
    // The trace has no count of its own; the length of the chunk is its length.
    w.Chunk("TRCE", [&] { w.bytes.insert(w.bytes.end(), demo.trace.begin(), demo.trace.end()); });
    // Must be taken before the end chunk is begun, since Chunk appends its tag at once. DecodeDemo
    // sums the same range, from the magic up to the end chunk's tag.
    const uint32_t crc = Crc32(w.bytes.data(), w.bytes.size());
    w.Chunk("END ", [&] { w.U32(crc); });
    return w.bytes;
}

bool DecodeDemo(const uint8_t* bytes, size_t size, Demo& demo, std::string& error) {
    // Clears what an earlier read left behind, as the lists below are appended to. After a failure
    // the demo may be partly filled and must not be used.
    demo = Demo();
    // The size is tested first so that the comparison and the version read stay inside the block.
    if (size < 12 || std::memcmp(bytes, kMagic, 8) != 0) {
        error = "not a demo file";
        return false;
    }
    Reader head(bytes + 8, 4);
    const uint32_t version = head.U32("the header");
    if (version != Demo::kVersion) {
        error = "demo version " + std::to_string(version) + " is not supported (this program plays version " +
                std::to_string(Demo::kVersion) + ")";
        return false;
    }
    Reader r(bytes + 12, size - 12);
    bool seen[6] = {};
    // The position of a tag here is also its index in seen and its case number in the switch
    // below; the three must change together.
    const char* const tags[6] = {"OPTS", "LVLS", "BIND", "SYST", "PASS", "TRCE"};
    for (;;) {
        // The fifth byte stays zero, which makes the four bytes read a string that strcmp can
        // take.
        char tag[5] = {};
        // r runs to the end of the file, so size minus what is left is an offset in the whole
        // file: with 1000 bytes and 988 left it is 12, the first chunk. It is taken before the tag
        // is read because the checksum stops there.
        const size_t chunkStart = size - r.Left();
        if (!r.Take(tag, 4, "a chunk header")) break;
        const uint32_t length = r.U32("a chunk header");
        if (!r.ok) break;
        if (length > r.Left()) {
            r.Fail(std::string("chunk ") + tag + " runs past the end of the file");
            break;
        }
        Reader c = r.Sub(length);
        if (std::strcmp(tag, "END ") == 0) {
            const uint32_t stored = c.U32("END");
            // The end chunk must hold exactly the checksum and be the last thing in the file;
            // bytes after it would not be covered by the sum.
            if (!c.ok || c.Left() != 0 || r.Left() != 0) {
                r.Fail("the end chunk is damaged");
                break;
            }
            // By now the other chunks are already decoded, so their decoders have to withstand
            // damaged data on their own and cannot count on this test.
            if (Crc32(bytes, chunkStart) != stored) {
                error = "the demo is damaged (its checksum does not match)";
                return false;
            }
            for (int i = 0; i < 6; ++i)
                if (!seen[i]) {
                    error = std::string("the demo has no ") + tags[i] + " chunk";
                    return false;
                }
            return true;
        }
        int which = -1;
        for (int i = 0; i < 6; ++i)
            if (std::strcmp(tag, tags[i]) == 0) which = i;
        if (which < 0) continue; // a chunk of a later revision: skipped
        if (seen[which]) {
            r.Fail(std::string("chunk ") + tag + " appears twice");
            break;
        }
        seen[which] = true;
        switch (which) {
        case 0: {
            demo.seed = c.U32("OPTS");
            demo.level = c.U32("OPTS");
            if (c.ok && (demo.level < 1 || demo.level > 4)) c.Fail("a start level out of range in OPTS");
            demo.recordedHeadless = c.U8("OPTS") != 0;
            demo.stepNs = c.U64("OPTS");
            const uint32_t n = c.Count("OPTS", 4, 64);
            for (uint32_t i = 0; i < n && c.ok; ++i)
                demo.switches.push_back(c.Str("OPTS"));
            break;
        }
        case 1: {
            // The smallest level entry is 17 bytes: name length 4, present flag 1, size 8 and
            // checksum 4.
            const uint32_t n = c.Count("LVLS", 17, 64);
            for (uint32_t i = 0; i < n && c.ok; ++i) {
                DemoLevel l;
                l.name = c.Str("LVLS");
                l.present = c.U8("LVLS") != 0;
                l.size = c.U64("LVLS");
                l.crc = c.U32("LVLS");
                demo.levels.push_back(l);
            }
            break;
        }
        case 2: {
            const uint32_t n = c.Count("BIND", 4, 256);
            for (uint32_t i = 0; i < n && c.ok; ++i)
                demo.bindings.push_back(static_cast<int32_t>(c.U32("BIND")));
            break;
        }
        case 3:
            DecodeSystem(c, demo.journal.system);
            break;
        case 4:
            DecodePasses(c, demo.journal);
            break;
        case 5:
            // r already stands behind the payload, so its start lies length bytes back: a payload
            // of 10 bytes ending at offset 500 starts at 490. c is not advanced here, which is why
            // the test for leftover bytes excludes case 5.
            demo.trace.assign(reinterpret_cast<const char*>(bytes) + (size - r.Left()) - length, length);
            break;
        }
        if (!c.ok) {
            error = "the demo is damaged (" + c.what + ")";
            return false;
        }
        if (c.Left() != 0 && which != 5) {
            error = std::string("the demo is damaged (chunk ") + tag + " has bytes left over)";
            return false;
        }
    }
    // The breaks of the loop lead here with their reason in r.what; errors inside a chunk are kept
    // in c and were reported above.
    error = "the demo is damaged (" + (r.ok ? std::string("it has no end chunk") : r.what) + ")";
    return false;
}

bool WriteDemo(const std::string& path, const Demo& demo, std::string& error) {
    const std::vector<uint8_t> bytes = EncodeDemo(demo);
    Nuvo::IO::AtomicFileStream file;
    if (!file.OpenReplace(path)) {
        error = path + ": cannot create the demo";
        return false;
    }
    // A short write skips Commit, so the file is committed only once it has taken all the bytes.
    if (file.Write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()) ||
        !file.Commit()) {
        error = path + ": cannot write the demo";
        return false;
    }
    return true;
}

bool ReadDemo(const std::string& path, Demo& demo, std::string& error) {
    Nuvo::IO::FileStream file;
    if (!file.Open(path, Nuvo::IO::MODE_READ)) {
        error = path + ": cannot open the demo";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (;;) {
        const int64_t got = file.Read(block, sizeof block);
        // An error and the end of the file both stop the loop; if bytes are missing, DecodeDemo
        // refuses the demo for want of an intact end chunk.
        if (got <= 0) break;
        bytes.insert(bytes.end(), block, block + got);
        // Tested after each block, so the buffer passes the limit by at most 64 KiB before the
        // file is given up.
        if (bytes.size() > Demo::kMaxFileSize) {
            file.Close();
            error = path + ": not a demo (larger than 64 MiB)";
            return false;
        }
    }
    file.Close();
    if (!DecodeDemo(bytes.data(), bytes.size(), demo, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace Vantor
