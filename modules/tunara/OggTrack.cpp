#include "modules/tunara/OggTrack.h"

#include "platform/Files.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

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

// Walks every page of the file: true when all pages are intact and the last one ends the stream.
bool CheckPages(const std::string& path, std::string* why) {
    platform::FileHandle file = platform::FileOpen(path, platform::FileMode::Read);
    if (!file) {
        if (why) *why = "cannot open " + path;
        return false;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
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
    ogg_sync_clear(&sync);
    platform::FileClose(file);
    if (!ok && why) *why = problem;
    return ok;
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
