#pragma once
// One Ogg Vorbis track, decoded on demand into stereo float frames at the output rate.
// Opening checks the whole file first: it must be a sequence of intact Ogg pages that ends with
// an end-of-stream page (so a truncated or damaged file is refused up front), and its first
// stream must be Vorbis audio with at least one sample.

#if defined(_WIN32) || defined(__EMSCRIPTEN__)
// The Windows and browser builds decode with stb_vorbis (libstb-dev; libvorbis has no build for
// either) from the file's bytes in memory; the Linux build uses libvorbisfile.
struct stb_vorbis;
#else
#include <vorbis/vorbisfile.h>
#endif

#include <memory>
#include <string>
#include <vector>

namespace tunara {

class OggTrack {
  public:
    // Null (and the reason in *why) when the file cannot be played.
    static std::unique_ptr<OggTrack> Open(const std::string& path, int outputRate, std::string* why);
    ~OggTrack();
    OggTrack(const OggTrack&) = delete;
    OggTrack& operator=(const OggTrack&) = delete;

    // Writes up to `frames` interleaved stereo frames (-1..1); fewer only at the end of the track
    // (or when the data turns out to be damaged beyond a few holes).
    int Render(float* out, int frames);
    // Back to the first sample.
    bool Rewind();

    int SourceRate() const { return sourceRate_; }
    int SourceChannels() const { return sourceChannels_; }
    double Seconds() const { return seconds_; }

  private:
    OggTrack() = default;
    bool Decode();

#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    stb_vorbis* vorbis_ = nullptr;
    std::vector<unsigned char> bytes_; // the whole file, decoded in place
#else
    OggVorbis_File vf_{};
#endif
    bool opened_ = false;
    int outputRate_ = 44100;
    int sourceRate_ = 0;
    int sourceChannels_ = 0;
    double seconds_ = 0;
    double step_ = 1.0;       // source frames per output frame
    std::vector<float> fifo_; // decoded stereo frames
    size_t fifoStart_ = 0;    // first unconsumed frame in fifo_
    double phase_ = 0;        // position after fifoStart_, in source frames
    bool ended_ = false;
};

} // namespace tunara
