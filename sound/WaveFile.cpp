/*
 * Turns a WAV byte stream into a SoundBuffer of signed 16-bit samples. ReadWave goes strictly
 * forward through the source, without seeking, and checks the format and the claimed length before
 * it allocates room for the data. The caller's format and buffer are assigned only after
 * everything has succeeded, so a failure leaves them untouched. Failures return through Fail,
 * which also fills the optional detail text.
 */
#include "sound/WaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Strata {

size_t MemoryWaveSource::Read(void* buffer, size_t count) {
    // position_ never passes size_, so the subtraction cannot wrap; at the end n is 0 and the copy
    // is skipped.
    size_t n = std::min(count, size_ - position_);
    if (n) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return n;
}

namespace {

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    // Little-endian: bytes 10 00 00 00 (hex) give 16. The cast comes before the shift because
    // U16's result would promote to signed int, which a high half of 0x8000 or more would
    // overflow.
    return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}

// Makes one Read call, so a source that delivers fewer bytes than asked is taken to have ended.
bool ReadExact(WaveSource& source, void* buffer, size_t count) {
    return source.Read(buffer, count) == count;
}

// The largest buffer the mixer accepts (DirectSound's own limit).
constexpr uint32_t MaxBufferBytes = 0x0FFFFFFF;

WaveError Fail(WaveError error, std::string* detail, const std::string& text) {
    if (detail) *detail = text;
    return error;
}

} // namespace

const char* WaveErrorText(WaveError error) {
    switch (error) {
    case WaveError::None:
        return "ok";
    case WaveError::NotRiff:
        return "not a RIFF file";
    case WaveError::NotWaveFmt:
        return "not a WAVE file with its format chunk first";
    case WaveError::FormatLength:
        return "format chunk is not 16 bytes long";
    case WaveError::NoDataChunk:
        return "data chunk does not follow the format chunk";
    case WaveError::UnsupportedFormat:
        return "unsupported sample format";
    case WaveError::DataTooLong:
        return "data chunk is longer than the file";
    case WaveError::ShortRead:
        return "file ends inside the data";
    }
    return "?";
}

WaveError ReadWave(WaveSource& source, WaveFormat& format, std::shared_ptr<SoundBuffer>& buffer,
                   std::string* detail) {
    uint8_t head[8];
    // The last four of these bytes are the RIFF size, which is not used; the data length is
    // checked on its own further down.
    if (!ReadExact(source, head, 8) || std::memcmp(head, "RIFF", 4) != 0)
        return Fail(WaveError::NotRiff, detail, WaveErrorText(WaveError::NotRiff));
    if (!ReadExact(source, head, 8) || std::memcmp(head, "WAVEfmt ", 8) != 0)
        return Fail(WaveError::NotWaveFmt, detail, WaveErrorText(WaveError::NotWaveFmt));

    uint8_t len[4];
    if (!ReadExact(source, len, 4))
        return Fail(WaveError::FormatLength, detail, "file ends before the format chunk");
    if (U32(len) != 16) {
        char text[96];
        std::snprintf(text, sizeof text, "format chunk is %u bytes long, not 16", U32(len));
        return Fail(WaveError::FormatLength, detail, text);
    }
    uint8_t fmt[16];
    if (!ReadExact(source, fmt, 16))
        return Fail(WaveError::FormatLength, detail, "file ends inside the format chunk");
    WaveFormat f;
    f.formatTag = U16(fmt);
    f.channels = U16(fmt + 2);
    f.sampleRate = U32(fmt + 4);
    f.blockAlign = U16(fmt + 12);
    f.bitsPerSample = U16(fmt + 14);
    f.byteRate = f.sampleRate * f.blockAlign;

    uint8_t data[8];
    if (!ReadExact(source, data, 8))
        return Fail(WaveError::NoDataChunk, detail, "file ends before the data chunk");
    if (std::memcmp(data, "data", 4) != 0) {
        char text[96];
        // The precision of 4 is needed because the tag has no terminating zero.
        std::snprintf(text, sizeof text, "chunk \"%.4s\" where the data chunk should be",
                      reinterpret_cast<char*>(data));
        return Fail(WaveError::NoDataChunk, detail, text);
    }
    uint32_t length = U32(data + 4);

    // What the mixer can play: PCM with 1 or 2 channels of 8 or 16 bits, a block align that is one
    // frame, and a rate it can be played at.
    bool bitsOk = f.bitsPerSample == 8 || f.bitsPerSample == 16;
    bool channelsOk = f.channels == 1 || f.channels == 2;
    // One frame is channels times bytes per sample: 4 for 16-bit stereo, 1 for 8-bit mono. The
    // rate limits are those of SoundMixer::SetFrequency, so a loaded sound can be played at its
    // own rate.
    if (!bitsOk || !channelsOk || f.blockAlign == 0 || f.blockAlign != f.channels * f.bitsPerSample / 8 ||
        f.sampleRate < SoundMixer::MinFrequency || f.sampleRate > SoundMixer::MaxFrequency) {
        char text[128];
        std::snprintf(text, sizeof text, "unsupported format: %u channels, %u Hz, %u bits, block align %u",
                      f.channels, f.sampleRate, f.bitsPerSample, f.blockAlign);
        return Fail(WaveError::UnsupportedFormat, detail, text);
    }

    // Never trust the claimed length before knowing the file holds it.
    int64_t remaining = source.Remaining();
    // An unknown size (-1) skips the first test, which leaves the fixed limit and the sliced read
    // below to bound the length. The comparison is done in 64 bits, so large lengths do not turn
    // negative.
    if ((remaining >= 0 && length > remaining) || length > MaxBufferBytes) {
        char text[128];
        std::snprintf(text, sizeof text, "data chunk claims %u bytes, the file holds %lld", length,
                      static_cast<long long>(remaining));
        return Fail(WaveError::DataTooLong, detail, text);
    }
    // Drops a partial frame at the end: 10 bytes with a block align of 4 give 2 frames, and only 8
    // bytes are read. An empty data chunk is refused here, so a returned buffer has at least one
    // frame.
    uint32_t frames = length / f.blockAlign;
    if (frames == 0) return Fail(WaveError::ShortRead, detail, "data chunk holds no whole frame");

    // Read in slices, so a source of unknown size cannot make us allocate the claimed length.
    std::vector<uint8_t> bytes;
    size_t want = static_cast<size_t>(frames) * f.blockAlign;
    constexpr size_t slice = 1 << 16;
    // Each slice has to arrive in full before the next is added: 150000 bytes are read as 65536,
    // 65536 and 18928.
    while (bytes.size() < want) {
        size_t n = std::min(slice, want - bytes.size());
        size_t at = bytes.size();
        bytes.resize(at + n);
        if (!ReadExact(source, bytes.data() + at, n)) {
            char text[128];
            std::snprintf(text, sizeof text, "file ends inside the data (%u bytes claimed)", length);
            return Fail(WaveError::ShortRead, detail, text);
        }
    }

    auto b = std::make_shared<SoundBuffer>();
    b->channels = f.channels;
    b->sampleRate = static_cast<int>(f.sampleRate);
    b->bitsPerSample = f.bitsPerSample;
    b->blockAlign = f.blockAlign;
    b->frames = frames;
    size_t count = static_cast<size_t>(frames) * f.channels;
    b->samples.resize(count);
    // 8-bit WAV samples are unsigned with silence at 128, so they are centred before scaling: 0
    // becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if (f.bitsPerSample == 8) {
        for (size_t i = 0; i < count; ++i)
            b->samples[i] = static_cast<int16_t>((bytes[i] - 128) * 256);
    } else {
        // 16-bit samples are already signed; the cast restores the sign after U16 joins the bytes,
        // so FF FF becomes -1.
        for (size_t i = 0; i < count; ++i)
            b->samples[i] = static_cast<int16_t>(U16(&bytes[2 * i]));
    }
    format = f;
    buffer = std::move(b);
    if (detail) detail->clear();
    return WaveError::None;
}

} // namespace Strata
