// Audio streams on Windows: one waveOut device per stream, fed by a thread of the stream that
// refills whichever of its buffers the device has finished with.
#include "platform/AudioOut.h"

#include "platform/win32/Win32Api.h"

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Buffers queued per stream. Together they set how far the sound runs ahead of the device: 1024
// frames at 44100 Hz last about 23 ms, so four buffers keep about 93 ms queued.
constexpr int kBuffers = 4;

// Sorts out the codes worth telling apart, a device in use and a missing one; anything else, an
// unsupported format included, becomes Failed.
AudioOpenResult Classify(MMRESULT r) {
    switch (r) {
    case MMSYSERR_ALLOCATED:
        return AudioOpenResult::Busy;
    case MMSYSERR_BADDEVICEID:
    case MMSYSERR_NODRIVER:
    case MMSYSERR_NOTENABLED:
        return AudioOpenResult::NoDevice;
    default:
        return AudioOpenResult::Failed;
    }
}

// Open starts the thread and the destructor stops it; between them only Run touches the blocks and
// headers. Start and Pause just flip a flag that Run reads before each fill, so buffers already
// queued still play first.
class WaveOutStream final : public AudioStream {
  public:
    WaveOutStream(const AudioFormat& format, AudioPullFn pull, void* user)
        : format_(format), pull_(pull), user_(user) {}

    ~WaveOutStream() override {
        // The thread goes first: once it has stopped, no pull can run any more.
        stop_ = true;
        if (event_) ::SetEvent(event_);
        if (thread_.joinable()) thread_.join();
        if (device_) {
            ::waveOutReset(device_);
            // The reset above has handed back the queued buffers; a header still in the queue
            // could not be unprepared.
            for (WAVEHDR& h : headers_)
                if (h.dwFlags & WHDR_PREPARED) ::waveOutUnprepareHeader(device_, &h, sizeof(h));
            ::waveOutClose(device_);
        }
        // The device signals this event, so it is closed after the device.
        if (event_) ::CloseHandle(event_);
    }

    MMRESULT Open() {
        event_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!event_) return MMSYSERR_NOMEM;
        WAVEFORMATEX wf{};
        wf.wFormatTag = WAVE_FORMAT_PCM;
        wf.nChannels = static_cast<WORD>(format_.channels);
        wf.nSamplesPerSec = static_cast<DWORD>(format_.sampleRate);
        wf.wBitsPerSample = 16;
        wf.nBlockAlign = static_cast<WORD>(format_.channels * 2);
        wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
        MMRESULT r = ::waveOutOpen(&device_, WAVE_MAPPER, &wf, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT);
        if (r != MMSYSERR_NOERROR) {
            // Keeps the destructor from resetting and closing a device that did not open.
            device_ = nullptr;
            return r;
        }
        const size_t samples = static_cast<size_t>(format_.bufferFrames) * format_.channels;
        for (int i = 0; i < kBuffers; ++i) {
            blocks_[i].assign(samples, 0);
            WAVEHDR& h = headers_[i];
            h = WAVEHDR{};
            // The header points into the block's storage, so the block must not be resized while
            // the stream lives.
            h.lpData = reinterpret_cast<LPSTR>(blocks_[i].data());
            h.dwBufferLength = static_cast<DWORD>(samples * sizeof(int16_t));
            r = ::waveOutPrepareHeader(device_, &h, sizeof(h));
            if (r != MMSYSERR_NOERROR) return r;
            h.dwFlags |= WHDR_DONE; // free to be filled
        }
        // Comes last, since Run needs an open device and prepared headers; a failure above leaves
        // no thread to stop.
        thread_ = std::thread([this] { Run(); });
        return MMSYSERR_NOERROR;
    }

    const AudioFormat& Format() const override { return format_; }
    void Start() override { started_ = true; }
    void Pause() override { started_ = false; }
    bool IsStarted() const override { return started_; }
    int Pump(int) override { return 0; }
    std::string Describe() const override { return "waveOut"; }

  private:
    void Run() {
        while (!stop_) {
            // One signal may stand for several finished buffers, so each is checked. A buffer is
            // filled just before it is queued, so the sound stays in order whichever index comes
            // free first.
            for (int i = 0; i < kBuffers && !stop_; ++i) {
                WAVEHDR& h = headers_[i];
                if (!(h.dwFlags & WHDR_DONE)) continue;
                int16_t* samples = blocks_[i].data();
                if (started_)
                    pull_(user_, samples, format_.bufferFrames);
                else
                    std::fill(blocks_[i].begin(), blocks_[i].end(), int16_t(0)); // paused: silence
                h.dwFlags &= ~WHDR_DONE;
                // A refused buffer is marked free again, so a later pass refills it instead of
                // losing it for good.
                if (::waveOutWrite(device_, &h, sizeof(h)) != MMSYSERR_NOERROR) h.dwFlags |= WHDR_DONE;
            }
            // Woken when the device finishes a buffer (or the stream closes).
            ::WaitForSingleObject(event_, 100);
        }
    }

    AudioFormat format_;
    AudioPullFn pull_;
    void* user_;
    HWAVEOUT device_ = nullptr;
    HANDLE event_ = nullptr;
    WAVEHDR headers_[kBuffers] = {};
    std::vector<int16_t> blocks_[kBuffers];
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> started_{false};
};

class WaveOutAudio final : public AudioOut {
  public:
    std::unique_ptr<AudioStream> Open(const std::string& /*name*/, const AudioFormat& wanted, AudioPullFn pull,
                                      void* user, AudioOpenResult* result, std::string* error) override {
        auto fail = [&](AudioOpenResult why, const std::string& text) -> std::unique_ptr<AudioStream> {
            if (result) *result = why;
            if (error) *error = text;
            return nullptr;
        };
        // The limits also keep the casts in WaveOutStream::Open in range: at most 65536 frames * 2
        // channels * 2 bytes = 262144 bytes a buffer.
        if (!pull || wanted.sampleRate < 1000 || wanted.sampleRate > 384000 || wanted.channels < 1 ||
            wanted.channels > 2 || wanted.bufferFrames < 64 || wanted.bufferFrames > 65536)
            return fail(AudioOpenResult::Failed, "unsupported audio format");
        if (::waveOutGetNumDevs() == 0) return fail(AudioOpenResult::NoDevice, "no waveOut device");
        auto stream = std::make_unique<WaveOutStream>(wanted, pull, user);
        const MMRESULT r = stream->Open();
        if (r != MMSYSERR_NOERROR) {
            wchar_t text[MAXERRORLENGTH] = {};
            ::waveOutGetErrorTextW(r, text, MAXERRORLENGTH);
            // Returning drops the stream, whose destructor releases whatever Open had acquired.
            return fail(Classify(r), "waveOut: " + win32::Narrow(text));
        }
        if (result) *result = AudioOpenResult::Ok;
        return stream;
    }
};

} // namespace

AudioOut& WaveOutAudioOut() {
    static WaveOutAudio out;
    return out;
}

} // namespace platform
