#include "modules/tunara/OggTrack.h"

#include "platform/Files.h"
#include "platform/Isolate.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace tunara {

namespace {

// vorbisfile reads through the platform's files.
size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0) return 0;
    int64_t n = platform::FileRead(static_cast<platform::FileHandle>(source), ptr,
                                   static_cast<int64_t>(size * count));
    return n > 0 ? static_cast<size_t>(n) / size : 0;
}
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    int origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : 2;
    return platform::FileSeek(static_cast<platform::FileHandle>(source), offset, origin) < 0 ? -1 : 0;
}
int CloseCallback(void* source) {
    platform::FileClose(static_cast<platform::FileHandle>(source));
    return 0;
}
long TellCallback(void* source) {
    return static_cast<long>(platform::FileSeek(static_cast<platform::FileHandle>(source), 0, 1));
}

int BitsFor(uint32_t v) {
    int bits = 0;
    for (; v; v >>= 1)
        ++bits;
    return bits;
}

// Entries of a lattice codebook: the largest v with v^dim <= entries.
uint64_t LatticeValues(uint64_t entries, uint32_t dim) {
    uint64_t v = 1;
    for (;;) {
        uint64_t next = v + 1, power = 1;
        for (uint32_t d = 0; d < dim && power <= entries; ++d)
            power *= next;
        if (power > entries) return v;
        v = next;
    }
}

// The codebooks at the start of the setup header. The system's decoder divides by a codebook's
// dimension and trusts its sizes, so a book of dimension 0 (which no encoder writes) or one that
// does not fit its packet is refused here, before the decoder sees it.
const char* CheckSetupHeader(const ogg_packet& setup) {
    if (setup.bytes < 7 || setup.packet[0] != 5 || std::memcmp(setup.packet + 1, "vorbis", 6) != 0)
        return "no Vorbis setup header";
    oggpack_buffer bits;
    oggpack_readinit(&bits, setup.packet, setup.bytes);
    oggpack_adv(&bits, 7 * 8);
    const long books = oggpack_read(&bits, 8) + 1;
    for (long b = 0; b < books; ++b) {
        if (oggpack_read(&bits, 24) != 0x564342) return "damaged Vorbis codebook";
        const long dim = oggpack_read(&bits, 16);
        const long entries = oggpack_read(&bits, 24);
        if (dim < 1 || entries < 1) return "damaged Vorbis codebook (empty)";
        if (oggpack_read(&bits, 1) == 1) { // lengths in order
            long entry = 0;
            long length = oggpack_read(&bits, 5) + 1;
            while (entry < entries) {
                const long n = oggpack_read(&bits, BitsFor(static_cast<uint32_t>(entries - entry)));
                if (n < 0 || n > entries - entry || length > 32) return "damaged Vorbis codebook";
                entry += n;
                ++length;
            }
        } else {
            const bool sparse = oggpack_read(&bits, 1) == 1;
            for (long e = 0; e < entries; ++e)
                if (!sparse || oggpack_read(&bits, 1) == 1) oggpack_read(&bits, 5);
        }
        const long lookup = oggpack_read(&bits, 4);
        if (lookup == 1 || lookup == 2) {
            oggpack_read(&bits, 32);
            oggpack_read(&bits, 32);
            const long valueBits = oggpack_read(&bits, 4) + 1;
            oggpack_read(&bits, 1);
            const uint64_t values = lookup == 1 ? LatticeValues(static_cast<uint64_t>(entries), static_cast<uint32_t>(dim))
                                                : static_cast<uint64_t>(entries) * static_cast<uint64_t>(dim);
            // Skipped without reading bit by bit; a count beyond the packet ends the check below.
            const uint64_t skip = values * static_cast<uint64_t>(valueBits);
            if (skip > static_cast<uint64_t>(setup.bytes) * 8) return "damaged Vorbis codebook (too large)";
            oggpack_adv(&bits, static_cast<int>(skip));
        } else if (lookup != 0) {
            return "damaged Vorbis codebook (lookup type)";
        }
        if (oggpack_bytes(&bits) > setup.bytes || oggpack_look(&bits, 0) < 0)
            return "damaged Vorbis setup header (codebooks run past its end)";
    }
    return nullptr;
}

// A logical stream of the file, read up to its setup header (its third packet).
struct StreamCheck {
    ogg_stream_state state;
    int packets = 0;
};

// Walks every page of the file: true when all pages are intact and the last one ends the stream,
// and the setup header of every logical stream (a chained file has several, each decoded in turn)
// has codebooks the decoder can use.
bool CheckPages(const std::string& path, std::string* why) {
    platform::FileHandle file = platform::FileOpen(path, platform::FileMode::Read);
    if (!file) {
        if (why) *why = "cannot open " + path;
        return false;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::map<int, StreamCheck> streams;
    bool pages = false, lastEnds = false, ok = true;
    const char* problem = nullptr;
    for (;;) {
        char* buffer = ogg_sync_buffer(&sync, 65536);
        int64_t n = buffer ? platform::FileRead(file, buffer, 65536) : -1;
        if (n < 0) {
            problem = "read error";
            ok = false;
            break;
        }
        ogg_sync_wrote(&sync, static_cast<long>(n));
        ogg_page page;
        long r;
        while ((r = ogg_sync_pageseek(&sync, &page)) != 0) {
            if (r < 0) { // bytes that are not a valid page: not Ogg, or damaged
                problem = pages ? "damaged Ogg page" : "not an Ogg file";
                ok = false;
                break;
            }
            pages = true;
            lastEnds = ogg_page_eos(&page) != 0;
            const int serial = ogg_page_serialno(&page);
            auto found = streams.find(serial);
            if (found != streams.end() && ogg_page_bos(&page)) {
                // The same serial number starts a new link: its headers are checked again.
                ogg_stream_clear(&found->second.state);
                streams.erase(found);
                found = streams.end();
            }
            if (found == streams.end()) {
                if (streams.size() >= 256) {
                    problem = "too many logical streams";
                    ok = false;
                    break;
                }
                found = streams.emplace(serial, StreamCheck{}).first;
                ogg_stream_init(&found->second.state, serial);
            }
            StreamCheck& stream = found->second;
            if (stream.packets < 3 && ogg_stream_pagein(&stream.state, &page) == 0) {
                ogg_packet packet;
                while (stream.packets < 3 && ogg_stream_packetout(&stream.state, &packet) == 1) {
                    if (++stream.packets == 3 && (problem = CheckSetupHeader(packet)) != nullptr) {
                        ok = false;
                        break;
                    }
                }
                if (!ok) break;
            }
        }
        if (!ok || n == 0) break;
    }
    if (ok && !pages) {
        problem = "not an Ogg file";
        ok = false;
    }
    if (ok && sync.fill > sync.returned) {
        problem = "file ends inside an Ogg page (truncated)";
        ok = false;
    }
    if (ok && !lastEnds) {
        problem = "no end-of-stream page (truncated)";
        ok = false;
    }
    for (auto& [serial, stream] : streams)
        ogg_stream_clear(&stream.state);
    ogg_sync_clear(&sync);
    platform::FileClose(file);
    if (!ok && why) *why = problem;
    return ok;
}

// Decodes the start of the file, then rewinds and decodes it again, as playing and looping would (a
// rewind seeks, which reads the stream anew). A few seconds each time: the faults met so far come
// from the headers and show at once, and the check must not hold up the game's start for long.
// Runs in a child process (DecodesSafely).
void DecodeTrackStart(void* context) {
    const std::string& path = *static_cast<const std::string*>(context);
    platform::FileHandle file = platform::FileOpen(path, platform::FileMode::Read);
    if (!file) return;
    OggVorbis_File vf;
    ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(file, &vf, nullptr, 0, callbacks) != 0) {
        platform::FileClose(file);
        return;
    }
    constexpr long kFramesEachPass = 8 * 44100;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && ov_pcm_seek(&vf, 0) != 0) break;
        long frames = 0;
        for (int holes = 0; holes < 32 && frames < kFramesEachPass;) {
            float** pcm = nullptr;
            int link = 0;
            const long n = ov_read_float(&vf, &pcm, 1024, &link);
            if (n == OV_HOLE) {
                ++holes;
                continue;
            }
            if (n <= 0) break;
            frames += n;
        }
    }
    ov_clear(&vf);
}

// The system's decoder trusts the headers it reads, and a crafted file can still make it fault
// (a division by zero) however well the pages and codebooks are checked. So the start of each file
// is decoded in a child process before it is played: one that kills the child is refused, and the
// game does not meet the fault. The verdict is kept per file (name, size and time).
bool DecodesSafely(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, bool> verdicts;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const auto time = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
    const std::string key = path + '\n' + std::to_string(size) + '\n' + std::to_string(time);
    std::lock_guard<std::mutex> lock(mutex);
    auto found = verdicts.find(key);
    if (found != verdicts.end()) return found->second;
    std::string name = path;
    const bool safe = platform::RunIsolated(DecodeTrackStart, &name, 30);
    if (verdicts.size() > 64) verdicts.clear();
    verdicts[key] = safe;
    return safe;
}

const char* VorbisError(int code) {
    switch (code) {
    case OV_EREAD:
        return "read error";
    case OV_ENOTVORBIS:
        return "not Vorbis audio";
    case OV_EVERSION:
        return "unsupported Vorbis version";
    case OV_EBADHEADER:
        return "damaged Vorbis header";
    case OV_EFAULT:
        return "decoder fault";
    default:
        return "cannot decode";
    }
}

} // namespace

std::unique_ptr<OggTrack> OggTrack::Open(const std::string& path, int outputRate, std::string* why) {
    std::string native = platform::NativePath(path);
    if (!CheckPages(native, why)) return nullptr;
    if (!DecodesSafely(native)) {
        if (why) *why = "the Vorbis decoder fails on this file";
        return nullptr;
    }

    platform::FileHandle file = platform::FileOpen(native, platform::FileMode::Read);
    if (!file) {
        if (why) *why = "cannot open " + path;
        return nullptr;
    }
    std::unique_ptr<OggTrack> track(new OggTrack());
    track->outputRate_ = outputRate > 0 ? outputRate : 44100;
    ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    int r = ov_open_callbacks(file, &track->vf_, nullptr, 0, callbacks);
    if (r != 0) {
        // On failure vorbisfile leaves the file to us.
        platform::FileClose(file);
        if (why) *why = VorbisError(r);
        return nullptr;
    }
    track->opened_ = true;
    vorbis_info* info = ov_info(&track->vf_, -1);
    ogg_int64_t total = ov_pcm_total(&track->vf_, -1);
    if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 384000 || total <= 0) {
        if (why) *why = "no playable audio in the stream";
        return nullptr;
    }
    track->sourceRate_ = static_cast<int>(info->rate);
    track->sourceChannels_ = info->channels;
    track->seconds_ = static_cast<double>(total) / info->rate;
    track->step_ = static_cast<double>(info->rate) / track->outputRate_;
    return track;
}

OggTrack::~OggTrack() {
    if (opened_) ov_clear(&vf_);
}

bool OggTrack::Decode() {
    if (ended_) return false;
    // A few holes in the data are skipped; more than that ends the track rather than spinning.
    for (int attempt = 0; attempt < 32; ++attempt) {
        float** pcm = nullptr;
        int link = 0;
        long n = ov_read_float(&vf_, &pcm, 1024, &link);
        if (n == OV_HOLE) continue;
        if (n <= 0) break; // end of stream or damage
        vorbis_info* info = ov_info(&vf_, link);
        int channels = info ? info->channels : 1;
        if (info && info->rate > 0) step_ = static_cast<double>(info->rate) / outputRate_;
        size_t at = fifo_.size();
        fifo_.resize(at + static_cast<size_t>(n) * 2);
        float* dst = fifo_.data() + at;
        for (long i = 0; i < n; ++i) {
            dst[2 * i] = pcm[0][i];
            dst[2 * i + 1] = channels > 1 ? pcm[1][i] : pcm[0][i];
        }
        return true;
    }
    ended_ = true;
    return false;
}

bool OggTrack::Rewind() {
    fifo_.clear();
    fifoStart_ = 0;
    phase_ = 0;
    ended_ = false;
    return ov_pcm_seek(&vf_, 0) == 0;
}

} // namespace tunara
