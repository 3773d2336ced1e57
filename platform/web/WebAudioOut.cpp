// Sound through Web Audio: each stream is a node of the page's one audio context that pulls its
// frames from the stream's mixer while the page is idle between frames (library_vantor.js). The
// context opens after the first frame and plays once the player pressed a key or clicked.
#include "platform/AudioOut.h"
#include "platform/web/WebPage.h"

#include <vector>

namespace platform {

namespace {

class WebAudioStream : public AudioStream {
  public:
    WebAudioStream(const AudioFormat& format, AudioPullFn pull, void* user)
        : format_(format), pull_(pull), user_(user),
          buffer_(static_cast<size_t>(format.bufferFrames) * format.channels) {
        id_ = vantor_audio_open(this, buffer_.data(), format_.bufferFrames, format_.channels);
    }
    ~WebAudioStream() override { vantor_audio_close(id_); }

    const AudioFormat& Format() const override { return format_; }
    void Start() override {
        started_ = true;
        vantor_audio_run(id_, 1);
    }
    void Pause() override {
        started_ = false;
        vantor_audio_run(id_, 0);
    }
    bool IsStarted() const override { return started_; }
    int Pump(int) override { return 0; }
    std::string Describe() const override { return "web audio"; }

    void Pull(int frames) {
        if (frames > format_.bufferFrames) frames = format_.bufferFrames;
        pull_(user_, buffer_.data(), frames);
    }

  private:
    AudioFormat format_;
    AudioPullFn pull_;
    void* user_;
    std::vector<int16_t> buffer_;
    int id_ = 0;
    bool started_ = false;
};

class WebAudioOut : public AudioOut {
  public:
    std::unique_ptr<AudioStream> Open(const std::string&, const AudioFormat& wanted, AudioPullFn pull, void* user,
                                      AudioOpenResult* result, std::string* error) override {
        if (pull == nullptr || wanted.channels < 1 || wanted.channels > 2) {
            if (result) *result = AudioOpenResult::Failed;
            if (error) *error = "bad stream parameters";
            return nullptr;
        }
        // The page's context runs at 44.1 kHz; its nodes pull 2048 frames at a time (46 ms, enough
        // to ride over a busy frame).
        AudioFormat format = wanted;
        format.sampleRate = 44100;
        format.bufferFrames = 2048;
        if (result) *result = AudioOpenResult::Ok;
        return std::make_unique<WebAudioStream>(format, pull, user);
    }
};

} // namespace

AudioOut& WebAudioOutInstance() {
    static WebAudioOut out;
    return out;
}

} // namespace platform

// Called by the stream's node when it needs frames.
extern "C" __attribute__((used, visibility("default"))) void vantor_audio_pull(void* stream, int frames) {
    static_cast<platform::WebAudioStream*>(stream)->Pull(frames);
}
