#pragma once
// A resizable list of RGB colours (red, green, blue bytes per entry) with nearest-colour search
// and the palette file forms.

#include <cstdint>

#include "Common/Grafik/StreamFwd.h"

namespace Nuvo::Graphic {

class Palette {
  public:
    Palette();                   // 256 black entries
    explicit Palette(int count); // count black entries (0: empty, no storage)
    Palette(const Palette& other);
    Palette& operator=(const Palette& other);
    ~Palette();

    void Resize(int count);
    void Clear();

    uint8_t Red(int index) const;
    uint8_t Green(int index) const;
    uint8_t Blue(int index) const;
    bool SetColor(int index, uint8_t red, uint8_t green, uint8_t blue);

    uint8_t* GetEntries() { return entries; }
    const uint8_t* GetEntries() const { return entries; }
    int GetCount() const { return count; }

    // Index of the exact colour, else of the nearest within the distance limit, else 0.
    int FindColor(uint32_t rgb) const;
    bool Equals(const Palette& other) const;

    // One shared palette refilled with a grey ramp of `count` (>= 2) entries.
    static Palette& GreyRamp(int count);

    bool Load(const char* filename);
    bool LoadAt(IO::IIOStream& stream);
    bool LoadPAL(const char* filename);
    bool LoadPALAt(IO::IIOStream& stream);
    bool Save(const char* filename) const;
    bool SaveAt(IO::IIOStream& stream) const;

  private:
    uint8_t Channel(int index, int channel, const char* name) const;
    bool ReadBody(IO::IIOStream& stream, const char* failure);

    uint8_t* entries = nullptr;
    int32_t count = 0;
};

} // namespace Nuvo::Graphic
