// tunara: the music module. Plays one Ogg Vorbis track at a time, looping, through an audio
// stream of its own. The program reaches it only through the XMusic object GetInterface returns.
#include "modules/tunara/OggTrack.h"

#include "framework/DebugService.h"
#include "platform/AudioOut.h"
#include "platform/LateContent.h"
#include "sound/XMusic.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace tunara {

class TunaraMusic final : public Strata::XMusic {
  public:
    static constexpr int OutputRate = 44100;

    ~TunaraMusic() override { Release(); }

    bool Initialize(Nuvo::IEnvironment* environment) override {
        Release();
        env_ = environment;
        logger_ = env_ ? dynamic_cast<Nuvo::IDebugService*>(env_->GetService("Logger")) : nullptr;
        platform::AudioFormat format;
        format.sampleRate = OutputRate;
        format.channels = 2;
        format.bufferFrames = 2048;
        platform::AudioOpenResult result = platform::AudioOpenResult::Failed;
        std::string why;
        stream_ = platform::GetAudioOut().Open("music", format, &TunaraMusic::Pull, this, &result, &why);
        if (stream_) {
            stream_->Start();
            Log("tunara: playing through %s", stream_->Describe().c_str());
        } else {
            // Without a device the module still answers every call; it just makes no sound.
            Log("tunara: no audio output (%s), music is silent", why.c_str());
        }
        return true;
    }

    bool Release() override {
        // The stream goes first: once it is closed no pull can touch the track any more.
        stream_.reset();
        std::unique_ptr<OggTrack> old;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            old = std::move(track_);
            waiting_.clear();
            playing_ = false;
            paused_ = false;
        }
        return true;
    }

    bool Update() override { return true; }

    bool SetVolume(int volume) override {
        volume = std::clamp(volume, 0, 100);
        std::lock_guard<std::mutex> lock(mutex_);
        volume_ = volume;
        return true;
    }
    int GetVolume() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return volume_;
    }

    bool SetPosition(int milliseconds) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!track_ || milliseconds < 0) return false;
        if (!track_->Rewind()) return false;
        // Skip forward by decoding: positions are rarely asked for and tracks are short.
        long long frames = static_cast<long long>(milliseconds) * OutputRate / 1000;
        std::vector<float> scratch(2048 * 2);
        while (frames > 0) {
            int n = track_->Render(scratch.data(), static_cast<int>(std::min<long long>(frames, 2048)));
            if (n == 0) break;
            frames -= n;
        }
        return true;
    }

    bool LoadMusic(const char* path) override {
        // The old track stops and goes at once, whatever becomes of the new one.
        std::unique_ptr<OggTrack> old;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            old = std::move(track_);
            waiting_.clear();
            playing_ = false;
            paused_ = false;
        }
        old.reset();
        if (!path || !*path) return false;
        std::string why;
        std::unique_ptr<OggTrack> track = OggTrack::Open(path, OutputRate, &why);
        if (!track && platform::LateContentArriving(path)) {
            // A web page fetches its music after the first frame: the track is opened when sound
            // is next wanted after it has come.
            Log("tunara: %s is still arriving; it plays once it is in", path);
            std::lock_guard<std::mutex> lock(mutex_);
            waiting_ = path;
            return true;
        }
        if (!track) {
            WarnUnplayable(path, why);
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        track_ = std::move(track);
        return true;
    }

    bool Play(bool loop) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!track_ && waiting_.empty()) return false;
        if (track_) track_->Rewind();
        loop_ = loop;
        playing_ = true;
        paused_ = false;
        return true;
    }

    void Stop() override {
        std::lock_guard<std::mutex> lock(mutex_);
        playing_ = false;
        paused_ = false;
    }

    bool Pause() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!playing_) return false;
        paused_ = true;
        return true;
    }
    bool Resume() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!playing_) return false;
        paused_ = false;
        return true;
    }
    bool IsPlaying() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return playing_ && !paused_;
    }

  private:
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!logger_) return;
        char text[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        logger_->Write("Music", text);
    }

    static void Pull(void* self, int16_t* out, int frames) {
        static_cast<TunaraMusic*>(self)->Fill(out, frames);
    }

    void Fill(int16_t* out, int frames) {
        std::fill(out, out + frames * 2, int16_t(0));
        std::lock_guard<std::mutex> lock(mutex_);
        if (!playing_ || paused_) return;
        if (!track_ && !waiting_.empty()) OpenArrivedTrack();
        if (!track_) return;
        mix_.resize(static_cast<size_t>(frames) * 2);
        int done = track_->Render(mix_.data(), frames);
        while (done < frames) {
            // The end of the track: once more from the start, or stop. A track that yields
            // nothing after a rewind is broken; stop rather than spin.
            if (!loop_ || !track_->Rewind()) break;
            int n = track_->Render(mix_.data() + done * 2, frames - done);
            if (n == 0) break;
            done += n;
        }
        if (done < frames) playing_ = false;
        // Volume 0 to 100 on a decibel curve like the effects' (50 is -10 dB, 0 is silence).
        float gain = volume_ <= 0 ? 0.0f : std::pow(10.0f, 1000.0f * std::log2(volume_ / 100.0f) / 2000.0f);
        for (int i = 0; i < done * 2; ++i) {
            float x = std::clamp(mix_[static_cast<size_t>(i)] * gain, -1.0f, 1.0f);
            out[i] = static_cast<int16_t>(std::lrint(x * 32767.0f));
        }
    }

    void WarnUnplayable(const char* path, const std::string& why) {
        Log("tunara: cannot play %s: %s", path, why.c_str());
        // Also one line on the terminal: the log viewer is rarely open.
        std::fprintf(stderr, "vantor: warning: music track %s cannot be played (%s); music is silent\n", path,
                     why.c_str());
    }

    // The track that was waited for, once it has come (or has failed to); under the lock.
    void OpenArrivedTrack() {
        if (platform::LateContentArriving(waiting_)) return;
        std::string why;
        track_ = OggTrack::Open(waiting_, OutputRate, &why);
        if (track_) {
            Log("tunara: %s has come and plays", waiting_.c_str());
        } else {
            WarnUnplayable(waiting_.c_str(), why);
            playing_ = false;
        }
        waiting_.clear();
    }

    Nuvo::IEnvironment* env_ = nullptr;
    Nuvo::IDebugService* logger_ = nullptr;
    std::mutex mutex_;
    std::unique_ptr<OggTrack> track_;
    std::string waiting_; // a track still on its way, opened when it has come
    std::vector<float> mix_;
    bool playing_ = false;
    bool paused_ = false;
    bool loop_ = true;
    int volume_ = 100;
    // Last member: destroyed first, so no pull runs while the rest is torn down.
    std::unique_ptr<platform::AudioStream> stream_;
};

} // namespace tunara

extern "C" __attribute__((visibility("default"))) Strata::XMusic* GetInterface() {
    static tunara::TunaraMusic music;
    return &music;
}
