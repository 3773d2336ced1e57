// OggTrack on stb_vorbis (the Windows build): the file is read whole through the platform's files,
// its pages are checked, and stb_vorbis decodes it from memory.
#include "modules/tunara/OggTrack.h"

#include "modules/tunara/OggPages.h"
#include "platform/Files.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include "stb_vorbis.h"

#include <algorithm>

namespace tunara {

namespace {

// Music files are a few megabytes at most; anything far larger is not one of ours.
constexpr int64_t kMaxFileBytes = 256ll << 20;

// Once the file is open, success and failure both run through the single FileClose at the end. A
// read that returns fewer bytes than FileSize reported counts as a read error, so a partly filled
// buffer is never accepted.
bool ReadWhole(const std::string& path, std::vector<unsigned char>& bytes, std::string* why) {
    platform::FileHandle file = platform::FileOpen(path, platform::FileMode::Read);
    if (!file) {
        if (why) *why = "cannot open " + path;
        return false;
    }
    const int64_t size = platform::FileSize(file);
    bool ok = size >= 0 && size <= kMaxFileBytes;
    if (!ok && why) *why = size < 0 ? "read error" : "file too large";
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = platform::FileRead(file, bytes.data(), size) == size;
        if (!ok && why) *why = "read error";
    }
    platform::FileClose(file);
    return ok;
}

const char* VorbisError(int code) {
    switch (code) {
    case VORBIS_outofmem:
        return "out of memory";
    case VORBIS_invalid_first_page:
    case VORBIS_invalid_stream:
    case VORBIS_invalid_stream_structure_version:
        return "not Vorbis audio";
    case VORBIS_invalid_setup:
    case VORBIS_incorrect_stream_serial_number:
        return "damaged Vorbis header";
    default:
        return "cannot decode";
    }
}

} // namespace

// The bytes go into the track itself because stb_vorbis reads them in place: bytes_ must not be
// resized or freed while vorbis_ is open. Pages are checked before the decoder sees them. An early
// return destroys the track, which also closes a decoder that was already opened.
std::unique_ptr<OggTrack> OggTrack::Open(const std::string& path, int outputRate, std::string* why) {
    std::unique_ptr<OggTrack> track(new OggTrack());
    if (!ReadWhole(platform::NativePath(path), track->bytes_, why)) return nullptr;
    if (!CheckOggPages(track->bytes_.data(), track->bytes_.size(), why)) return nullptr;
    track->outputRate_ = outputRate > 0 ? outputRate : 44100;
    int error = 0;
    // The cast to int cannot overflow, since ReadWhole refuses anything above 268435456 bytes.
    track->vorbis_ = stb_vorbis_open_memory(track->bytes_.data(), static_cast<int>(track->bytes_.size()), &error,
                                            nullptr);
    if (!track->vorbis_) {
        if (why) *why = VorbisError(error);
        return nullptr;
    }
    track->opened_ = true;
    const stb_vorbis_info info = stb_vorbis_get_info(track->vorbis_);
    const unsigned int total = stb_vorbis_stream_length_in_samples(track->vorbis_);
    if (info.channels < 1 || info.sample_rate < 1000 || info.sample_rate > 384000 || total == 0) {
        if (why) *why = "no playable audio in the stream";
        return nullptr;
    }
    track->sourceRate_ = static_cast<int>(info.sample_rate);
    track->sourceChannels_ = info.channels;
    track->seconds_ = static_cast<double>(total) / info.sample_rate;
    // A 22050 Hz source at 44100 Hz output gives 0.5, so Render moves half a source frame for each
    // frame it writes.
    track->step_ = static_cast<double>(info.sample_rate) / track->outputRate_;
    return track;
}

// Members are destroyed after this body, so bytes_ still exists while the decoder closes.
OggTrack::~OggTrack() {
    if (vorbis_) stb_vorbis_close(vorbis_);
}

// Appends one decoded block to fifo_ for Render, which calls again while it lacks frames. Once
// ended_ is set, further calls return false until Rewind clears it.
bool OggTrack::Decode() {
    if (ended_) return false;
    int channels = 0;
    float** pcm = nullptr;
    const int n = stb_vorbis_get_frame_float(vorbis_, &channels, &pcm);
    if (n <= 0 || pcm == nullptr || channels < 1) {
        // The end of the stream, or damage that stb_vorbis cannot get past.
        ended_ = true;
        return false;
    }
    size_t at = fifo_.size();
    fifo_.resize(at + static_cast<size_t>(n) * 2);
    // Taken after the resize, which may move the buffer.
    float* dst = fifo_.data() + at;
    for (int i = 0; i < n; ++i) {
        dst[2 * i] = pcm[0][i];
        // Mono is copied to both sides; channels beyond the second are dropped.
        dst[2 * i + 1] = channels > 1 ? pcm[1][i] : pcm[0][i];
    }
    return true;
}

// Frames already decoded are thrown away too, or they would be heard before the restart. The
// fields are reset even when the seek fails and false is returned.
bool OggTrack::Rewind() {
    fifo_.clear();
    fifoStart_ = 0;
    phase_ = 0;
    ended_ = false;
    return stb_vorbis_seek_start(vorbis_) != 0;
}

} // namespace tunara
