#pragma once
// Demo files: a recorded run (--record) that --play repeats exactly. Little-endian, versioned:
//
//   "VNTRDEMO"  magic, 8 bytes
//   u32         version (1)
//   chunks      each a 4-character tag, a u32 payload length and the payload:
//     OPTS  u32 seed, u32 start level, u8 recorded headless, u64 clock step in ns (0: wall clock),
//           u32 count and that many strings (the framework's switches, -f / -w)
//     LVLS  u32 count; per level file: string name, u8 present, u64 size, u32 CRC-32
//     BIND  u32 count; i32 virtual key of each player action at start
//     SYST  the input system: i32 keyboard delay, i32 speed, u8 buttons swapped, u8 opened,
//           256 bytes scan code -> virtual key, u32 device count; per device: string name,
//           u32 type, u8 force feedback, u8 opened, u32 object count; per object: string name,
//           u32 type, u32 data offset, u8 axis, u8 actuator, i32 range min, i32 range max
//     PASS  u32 pass count; per pass (pass 0 is the start-up): u8 flags (1: a new frame time
//           follows as varint nanoseconds, else the previous one holds; 2: events follow as a
//           varint count), then the events: u8 kind, varint target, varint call, and by kind
//           (1 queue, 4 resize: varint message, varint wParam, zigzag lParam; 2 activate,
//           3 deactivate: nothing; 5 device state: varint size, varint count of changed bytes,
//           each as varint distance from the previous change and u8 value, against the device's
//           last state in the file; 6 cursor: varint ok, zigzag x, zigzag y; 7 active window,
//           8 mouse buttons: varint value)
//     TRCE  the trace of the recorded run (text, one line per happening)
//     END   u32 CRC-32 of every byte before this chunk
// A string is a u32 length and its bytes. Varints are unsigned LEB128 (at most 10 bytes);
// zigzag maps signed values to unsigned ones as (v << 1) ^ (v >> 63).
// Reading is bounded: a file over 64 MiB, more than 2 000 000 passes, a count beyond the bytes left, a string
// over 4 KiB, a device state over 64 KiB or an event number over 1 000 000 is refused as damaged before
// anything is allocated for it. In memory a device state is kept as its changed bytes, as in the file, so
// a demo takes a small multiple of its size; one that would still take over 256 MiB is refused.

#include "platform/InputJournal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantor {

struct DemoLevel {
    std::string name; // as the program folder names it: data/levelN.dat
    bool present = false;
    uint64_t size = 0;
    uint32_t crc = 0;
    bool operator==(const DemoLevel&) const = default;
};

struct Demo {
    static constexpr uint32_t kVersion = 1;
    static constexpr uint64_t kMaxFileSize = 64ull * 1024 * 1024;
    // About five and a half hours at 100 passes a second.
    static constexpr uint32_t kMaxPasses = 2000000;

    uint32_t seed = 1;
    uint32_t level = 1; // the level a new game starts at
    bool recordedHeadless = false;
    uint64_t stepNs = 0;
    std::vector<std::string> switches;
    std::vector<DemoLevel> levels;
    std::vector<int32_t> bindings;
    platform::journal::Journal journal;
    std::string trace;
    bool operator==(const Demo&) const = default;
};

std::vector<uint8_t> EncodeDemo(const Demo& demo);
// False with a message naming what is wrong when the bytes are not a demo this program reads.
bool DecodeDemo(const uint8_t* bytes, size_t size, Demo& demo, std::string& error);

bool WriteDemo(const std::string& path, const Demo& demo, std::string& error);
bool ReadDemo(const std::string& path, Demo& demo, std::string& error);

// The bytes a decoded demo holds in memory (its passes, events, changes and trace).
uint64_t MemoryOf(const Demo& demo);

uint32_t Crc32(const uint8_t* bytes, size_t size, uint32_t crc = 0);

} // namespace Vantor
