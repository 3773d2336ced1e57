/*
 * Owns a heap block of three bytes per entry and keeps one rule throughout: entries is null
 * exactly when count is 0. Resizing, copying and loading go through Clear, which frees the old
 * block and restores that rule. Colour reads and SetColor test the block and the index before
 * touching memory. The loaders share ReadBody, with Load reading a short header first, and Save
 * writes that header ahead of the bytes from SaveAt.
 */
#include "Common/Grafik/Palette.h"

#include "Common/Grafik/GfxLog.h"
#include "Common/Grafik/StreamUse.h"

#include <cstdlib>
#include <cstring>

namespace Nuvo::Graphic {

Palette::Palette() {
    Resize(256);
}

Palette::Palette(int n) {
    Resize(n);
}

// The member initialisers have already made entries null, so the Clear inside the assignment has
// nothing to free.
Palette::Palette(const Palette& other) {
    *this = other;
}

Palette& Palette::operator=(const Palette& other) {
    // Without this test Clear would free the very bytes that are about to be copied.
    if (this == &other) return *this;
    Clear();
    if (other.count > 0) {
        entries = new uint8_t[static_cast<size_t>(other.count) * 3];
        std::memcpy(entries, other.entries, static_cast<size_t>(other.count) * 3);
        count = other.count;
    }
    return *this;
}

Palette::~Palette() {
    Clear();
}

// Old colours are dropped, not carried over, and pointers taken from GetEntries are dead
// afterwards. Zero or a negative n leaves the palette empty.
void Palette::Resize(int n) {
    Clear();
    if (n <= 0) return;
    // The trailing parentheses zero the block, which makes the new entries black.
    entries = new uint8_t[static_cast<size_t>(n) * 3]();
    count = n;
}

void Palette::Clear() {
    delete[] entries;
    entries = nullptr;
    count = 0;
}

// One channel (0 red, 1 green, 2 blue) of an entry; a missing palette or a bad index logs and gives 0.
uint8_t Palette::Channel(int index, int channel, const char* name) const {
    if (!entries) {
        GfxLog("Fehler: Palette.Get%s Keine Palette da.", name);
        return 0;
    }
    if (index < 0 || index >= count) {
        GfxLog("Palette::%s Index out of bounds (%d > %d)", name, index, count);
        return 0;
    }
    // Green of entry 2 is byte 2 * 3 + 1 = 7.
    return entries[index * 3 + channel];
}

uint8_t Palette::Red(int index) const {
    return Channel(index, 0, "Red");
}

uint8_t Palette::Green(int index) const {
    return Channel(index, 1, "Green");
}

uint8_t Palette::Blue(int index) const {
    return Channel(index, 2, "Blue");
}

bool Palette::SetColor(int index, uint8_t red, uint8_t green, uint8_t blue) {
    if (!entries) {
        GfxLog("Fehler: Palette.SetColor Keine Palette da.");
        return false;
    }
    if (index < 0 || index >= count) {
        GfxLog("Palette::SetColor Index out of bounds (%d>%d)\n", index, count);
        return false;
    }
    entries[index * 3] = red;
    entries[index * 3 + 1] = green;
    entries[index * 3 + 2] = blue;
    return true;
}

// The top byte of rgb is ignored, so 0xFF102030 searches for 0x10, 0x20, 0x30. An exact match wins
// first, at its lowest index if the colour occurs twice. A result of 0 can also mean an empty
// palette or no entry near enough.
int Palette::FindColor(uint32_t rgb) const {
    if (!entries) return 0;
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * 3;
        if (e[0] == r && e[1] == g && e[2] == b) return i;
    }
    // Distances are channel sums times 3, so an entry qualifies only when its differences add up
    // to less than 315. White against a black entry gives 765 * 3 = 2295 and is passed over.
    int best = 945;
    int bestIndex = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * 3;
        const int d = (std::abs(e[0] - r) + std::abs(e[1] - g) + std::abs(e[2] - b)) * 3;
        if (d == 0) return i;
        // The strict comparison keeps the lower index when two entries are equally near.
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

bool Palette::Equals(const Palette& other) const {
    if (count != other.count) return false;
    // Both blocks are null here, and memcmp must not be given null pointers.
    if (count == 0) return true;
    return std::memcmp(entries, other.entries, static_cast<size_t>(count) * 3) == 0;
}

// The next call refills the same object, so a caller that needs the ramp for longer has to copy
// it.
Palette& Palette::GreyRamp(int n) {
    static Palette ramp(0);
    // Keeps the divisor n - 1 below from being zero.
    if (n < 2) n = 2;
    ramp.Resize(n);
    for (int i = 0; i < n; ++i) {
        // Integer division rounds down while both ends stay exact: n = 4 gives 0, 85, 170, 255 and
        // n = 3 gives 0, 127, 255.
        const uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
        ramp.entries[i * 3] = ramp.entries[i * 3 + 1] = ramp.entries[i * 3 + 2] = v;
    }
    return ramp;
}

bool Palette::Load(const char* filename) {
    IO::FileStream file;
    if (!filename || !file.Open(filename, 1)) {
        GfxLog("Fehler: Palette.Load Could'nt load %s.", filename ? filename : "");
        return false;
    }
    file.ReadU8(); // tag, not checked
    const uint8_t bits = file.ReadU8();
    const uint32_t size = file.ReadU32();
    if (!file.IsEof() && bits == 8 && size == 768) {
        LoadAt(file);
    } else {
        GfxLog("Fehler: Palette.Load Wrong Paletteformat.");
    }
    file.Close();
    return true;
}

// Reads the 256 entries of a palette body; a stream that cannot be read logs `failure`.
bool Palette::ReadBody(IO::IIOStream& stream, const char* failure) {
    if (!stream.IsOpen()) {
        GfxLog("%s", failure);
        return false;
    }
    // Read into a scratch block first so a short file leaves zeros, never stale or foreign bytes.
    uint8_t body[768] = {};
    stream.Read(body, 768);
    Resize(256);
    std::memcpy(entries, body, 768);
    return true;
}

bool Palette::LoadAt(IO::IIOStream& stream) {
    return ReadBody(stream, "Fehler: Palette.LoadAt Could'nt load Palette.");
}

bool Palette::LoadPAL(const char* filename) {
    IO::FileStream file;
    if (!filename || !file.Open(filename, 1)) {
        GfxLog("Fehler: Palette.LoadPAL Could'nt load %s.", filename ? filename : "");
        return false;
    }
    const bool ok = LoadPALAt(file);
    file.Close();
    return ok;
}

bool Palette::LoadPALAt(IO::IIOStream& stream) {
    return ReadBody(stream, "Fehler: Palette.LoadPALAt Could'nt load Palette.");
}

bool Palette::Save(const char* filename) const {
    // Written beside the old file and moved over it at the end, so a failed save keeps the old one.
    IO::AtomicFileStream file;
    if (!filename || !file.OpenReplace(filename)) {
        GfxLog("Fehler: Palette.Save Could'nt save %s.", filename ? filename : "");
        return false;
    }
    file.WriteU8(4);
    file.WriteU8(8);
    // Load skips the first byte but tests the 8 and this 768, which is 256 entries of three bytes.
    file.WriteU32(768);
    SaveAt(file);
    if (!file.Commit()) {
        GfxLog("Fehler: Palette.Save Could'nt save %s.", filename);
        return false;
    }
    return true;
}

bool Palette::SaveAt(IO::IIOStream& stream) const {
    if (!stream.IsOpen()) {
        GfxLog("Fehler: Palette.SaveAt Could'nt save Palette.");
        return false;
    }
    if (count > 0) stream.Write(entries, static_cast<uint32_t>(count) * 3);
    return true;
}

} // namespace Nuvo::Graphic
