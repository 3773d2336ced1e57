// Headless audio: no device, or capture streams that write what they would play into WAV files.
#include "platform/AudioOut.h"
#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

void PutU16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void PutU32(unsigned char* p, uint32_t v) {
    PutU16(p, v & 0xFFFF);
    PutU16(p + 2, v >> 16);
}

// A 16-bit PCM WAV file whose header is brought up to date after every block, so the file can be
// read at any time while the stream is still open.
class WavWriter {
  public:
    bool Open(const std::string& path, int rate, int channels) {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) return false;
        rate_ = rate;
        channels_ = channels;
        dataBytes_ = 0;
        return WriteHeader();
    }
    ~WavWriter() {
        if (file_) std::fclose(file_);
    }
    bool Append(const int16_t* samples, size_t count) {
        if (!file_) return false;
        std::vector<unsigned char> bytes(count * 2);
        for (size_t i = 0; i < count; ++i)
            PutU16(&bytes[i * 2], static_cast<uint16_t>(samples[i]));
        if (std::fseek(file_, 0, SEEK_END) != 0) return false;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
        dataBytes_ += static_cast<uint32_t>(bytes.size());
        return WriteHeader();
    }

  private:
    bool WriteHeader() {
        unsigned char h[44];
        uint32_t blockAlign = static_cast<uint32_t>(channels_) * 2;
        std::memcpy(h, "RIFF", 4);
        PutU32(h + 4, 36 + dataBytes_);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        PutU32(h + 16, 16);
        PutU16(h + 20, 1);
        PutU16(h + 22, static_cast<uint32_t>(channels_));
        PutU32(h + 24, static_cast<uint32_t>(rate_));
        PutU32(h + 28, static_cast<uint32_t>(rate_) * blockAlign);
        PutU16(h + 32, blockAlign);
        PutU16(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        PutU32(h + 40, dataBytes_);
        if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
        if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) return false;
        return std::fflush(file_) == 0;
    }

    std::FILE* file_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    uint32_t dataBytes_ = 0;
};

class CaptureStream final : public AudioStream {
  public:
    CaptureStream(const AudioFormat& format, AudioPullFn pull, void* user, std::string path, bool realTime)
        : format_(format), pull_(pull), user_(user), path_(std::move(path)), realTime_(realTime) {}

    ~CaptureStream() override {
        quit_ = true;
        if (thread_.joinable()) thread_.join();
        // Whatever virtual time passed since the thread last looked is still written.
        if (virtual_) CatchUpWithVirtualTime();
    }

    bool OpenFile() { return writer_.Open(path_, format_.sampleRate, format_.channels); }

    const AudioFormat& Format() const override { return format_; }

    void Start() override {
        started_ = true;
        if (realTime_ && !thread_.joinable()) {
            virtual_ = IsVirtualClock();
            virtualStart_ = VirtualTime();
            thread_ = std::thread([this] { Run(); });
        }
    }
    void Pause() override { started_ = false; }
    bool IsStarted() const override { return started_; }

    int Pump(int frames) override {
        if (realTime_ || frames <= 0) return 0;
        int done = 0;
        while (done < frames) {
            int n = std::min(frames - done, format_.bufferFrames);
            Pull(n);
            done += n;
        }
        return done;
    }

    std::string Describe() const override { return "capture " + path_; }

  private:
    // One block: from the pull function while started, silence while paused (a paused device
    // plays nothing, and the file keeps the timeline).
    void Pull(int frames) {
        std::lock_guard<std::mutex> lock(pullMutex_);
        block_.assign(static_cast<size_t>(frames) * format_.channels, 0);
        if (started_) pull_(user_, block_.data(), frames);
        writer_.Append(block_.data(), block_.size());
    }

    // Real-time pacing: one block per block's duration of the steady clock. When the program runs
    // on the virtual clock, the stream follows it instead, so a capture holds exactly as much
    // sound as the virtual time that passed and lines up with the frames of the run.
    void Run() {
        if (virtual_) {
            while (!quit_) {
                CatchUpWithVirtualTime();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return;
        }
        using clock = std::chrono::steady_clock;
        auto period = std::chrono::duration<double>(double(format_.bufferFrames) / format_.sampleRate);
        auto next = clock::now();
        while (!quit_) {
            Pull(format_.bufferFrames);
            next += std::chrono::duration_cast<clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }

    void CatchUpWithVirtualTime() {
        double elapsed = VirtualTime() - virtualStart_;
        uint64_t target = elapsed > 0 ? static_cast<uint64_t>(elapsed * format_.sampleRate) : 0;
        while (framesWritten_ < target) {
            int n = static_cast<int>(std::min<uint64_t>(target - framesWritten_, format_.bufferFrames));
            Pull(n);
            framesWritten_ += static_cast<uint64_t>(n);
        }
    }

    AudioFormat format_;
    AudioPullFn pull_;
    void* user_;
    std::string path_;
    bool realTime_;
    WavWriter writer_;
    std::vector<int16_t> block_;
    std::mutex pullMutex_;
    std::atomic<bool> started_{false};
    std::atomic<bool> quit_{false};
    bool virtual_ = false;
    double virtualStart_ = 0;
    uint64_t framesWritten_ = 0; // virtual pacing only
    std::thread thread_;
};

class HeadlessAudioOut final : public AudioOut {
  public:
    void SetCapture(const std::string& folder, bool realTime) {
        std::lock_guard<std::mutex> lock(mutex_);
        folder_ = folder;
        realTime_ = realTime;
        configured_ = true;
    }

    void SetBusy(bool busy) {
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = busy;
    }

    std::unique_ptr<AudioStream> Open(const std::string& name, const AudioFormat& wanted, AudioPullFn pull,
                                      void* user, AudioOpenResult* result, std::string* error) override {
        auto fail = [&](AudioOpenResult why, const std::string& text) {
            if (result) *result = why;
            if (error) *error = text;
            return nullptr;
        };
        if (!pull || wanted.sampleRate < 1000 || wanted.sampleRate > 384000 ||
            (wanted.channels != 1 && wanted.channels != 2) || wanted.bufferFrames < 1 ||
            wanted.bufferFrames > 65536)
            return fail(AudioOpenResult::Failed, "unsupported audio format");
        std::lock_guard<std::mutex> lock(mutex_);
        std::string folder = folder_;
        bool realTime = realTime_;
        // Without a capture set by the program, the process environment may name one (this is how
        // a module with its own copy of this layer is told).
        if (!configured_) {
            const char* env = std::getenv("VANTOR_AUDIO_CAPTURE");
            folder = env ? env : "";
            realTime = true;
        }
        if (busy_) return fail(AudioOpenResult::Busy, "headless: audio device busy");
        if (folder.empty()) return fail(AudioOpenResult::NoDevice, "headless: no audio device");
        // The stream name becomes the file name; keep it to a plain word.
        std::string file;
        for (char c : name)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                c == '-')
                file += c;
        if (file.empty()) file = "stream";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::string path = (std::filesystem::path(folder) / (file + ".wav")).string();
        auto stream = std::make_unique<CaptureStream>(wanted, pull, user, path, realTime);
        if (!stream->OpenFile()) return fail(AudioOpenResult::Failed, "cannot create " + path);
        if (result) *result = AudioOpenResult::Ok;
        return stream;
    }

  private:
    std::mutex mutex_;
    std::string folder_;
    bool realTime_ = false;
    bool configured_ = false;
    bool busy_ = false;
};

HeadlessAudioOut& Headless() {
    static HeadlessAudioOut out;
    return out;
}

} // namespace

AudioOut& GetHeadlessAudioOut() {
    return Headless();
}

void SetAudioCapture(const std::string& folder, bool realTime) {
    Headless().SetCapture(folder, realTime);
}

void SetHeadlessAudioBusy(bool busy) {
    Headless().SetBusy(busy);
}

} // namespace platform
