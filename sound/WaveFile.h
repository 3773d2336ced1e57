#pragma once
// The RIFF WAVE reader of the sound service: uncompressed PCM only, laid out as
// "RIFF" size "WAVE" "fmt " 16 <16 format bytes> "data" length <data>. The format chunk must be
// exactly 16 bytes long and the data chunk must follow it directly; anything else is refused.
// The data length is checked against what the source still holds before anything is allocated.

#include "sound/SoundMixer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Strata {

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0; // sampleRate x blockAlign, computed rather than read
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Where the reader takes its bytes from.
class WaveSource {
  public:
    virtual ~WaveSource() = default;
    // Reads up to `count` bytes; returns how many arrived.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Bytes left to read, or -1 when unknown.
    virtual int64_t Remaining() = 0;
};

// A source over bytes in memory (not copied).
class MemoryWaveSource final : public WaveSource {
  public:
    MemoryWaveSource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    size_t Read(void* buffer, size_t count) override;
    int64_t Remaining() override { return static_cast<int64_t>(size_ - position_); }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

enum class WaveError {
    None,
    NotRiff,           // no "RIFF" at the start
    NotWaveFmt,        // "WAVEfmt " does not follow
    FormatLength,      // the format chunk is not 16 bytes long
    NoDataChunk,       // "data" does not follow the format chunk directly
    UnsupportedFormat, // 0 channels, 0 rate, a block align that does not fit, bits other than 8/16
    DataTooLong,       // the data chunk claims more bytes than the file holds
    ShortRead,         // the file ended inside the data
};

// Reads a WAV from `source` into a static buffer (8-bit samples widened to 16 bits). On failure
// returns the reason and, in *detail, a sentence for the diagnostic output.
WaveError ReadWave(WaveSource& source, WaveFormat& format, std::shared_ptr<SoundBuffer>& buffer,
                   std::string* detail = nullptr);

const char* WaveErrorText(WaveError error);

} // namespace Strata
