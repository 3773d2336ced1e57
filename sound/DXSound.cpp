/*
 * Plays WAV sounds on numbered channels mixed into one audio output. LoadWave decodes a stream
 * into a shared buffer under an id, PlayChannel attaches that buffer to a mixer voice with the
 * same number as the channel, and the output stream fetches the mixed samples through Pull.
 * Initialize has to come first, as it creates the channels and opens the output. The enabled and
 * deviceBusy flags then decide whether loading and playing do anything, so the program can run
 * without usable sound hardware.
 */
#include "sound/DXSound.h"

#include "framework/Debug.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace Strata {

namespace {

const char* const LogChannel = "Sound.General";

// Feeds the WAV reader from an engine stream.
class StreamWaveSource final : public WaveSource {
  public:
    explicit StreamWaveSource(Nuvo::IO::IIOStream& stream) : stream_(stream) {}
    size_t Read(void* buffer, size_t count) override {
        // A negative count from the stream is an error; it is turned into 0 so that it cannot
        // become a huge unsigned size.
        int64_t n = stream_.Read(buffer, static_cast<int64_t>(count));
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
    int64_t Remaining() override {
        int64_t size = stream_.GetSize();
        int64_t position = stream_.Tell();
        // -1 stands for an unknown length, given when the stream reports no size or a position
        // outside it.
        if (size <= 0 || position < 0 || position > size) return -1;
        return size - position;
    }

  private:
    Nuvo::IO::IIOStream& stream_;
};

} // namespace

// The one service object is created on the first call and shared by all callers, who must not
// delete it.
XSound* GetSoundService() {
    static DXSound service;
    return &service;
}

DXSound::DXSound() = default;

DXSound::~DXSound() {
    // The stream goes before the rest because its callback mixes through this object.
    stream.reset();
    if (globalQueue && listening) globalQueue->RemoveListener(this);
}

void DXSound::Log(const char* format, ...) {
    if (!logger) return;
    // Longer messages are cut to 1023 characters, since vsnprintf keeps room for the closing zero.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logger->Write(LogChannel, text);
}

// The audio output calls this with the pointer given to Open, here the DXSound itself, whenever it
// needs more frames.
void DXSound::Pull(void* self, int16_t* samples, int frames) {
    static_cast<DXSound*>(self)->mixer.Mix(samples, frames);
}

bool DXSound::Initialize(Nuvo::IEnvironment* environment, int channelCount) {
    // A second Initialize starts over with a fresh device and channels.
    stream.reset();
    env = environment;
    // Zero or a negative count asks for the default of 16 channels.
    if (channelCount <= 0) channelCount = 16;
    channels.assign(static_cast<size_t>(channelCount), ChannelRecord{});
    mixer.SetVoiceCount(0);
    mixer.SetVoiceCount(channelCount);
    enabled = false;
    deviceBusy = false;
    effectVolume = 100;
    secondVolume = 100;

    logger = nullptr;
    windowService = nullptr;
    // The listener is taken off the old queue before the pointer is replaced; afterwards that
    // queue could no longer be reached.
    if (globalQueue && listening) globalQueue->RemoveListener(this);
    globalQueue = nullptr;
    listening = false;
    if (env) {
        globalQueue = dynamic_cast<Nuvo::IEventQueue*>(env->GetService("GlobalQueue"));
        logger = dynamic_cast<Nuvo::IDebugService*>(env->GetService("Logger"));
        windowService = env->GetService("Window");
    }
    // The window only matters to an output that wants one; ours does not, so carry on without.
    if (!windowService) DebugOutput("No Window service found in environment");

    // Called on each path that returns true, and not after a failure, so a service that did not
    // start is not left listening. The flag records that there is something to remove later.
    auto registerWithQueue = [this] {
        if (globalQueue) {
            globalQueue->AddListener(this);
            listening = true;
        }
    };

    platform::AudioFormat format;
    format.sampleRate = OutputRate;
    format.channels = 2;
    format.bufferFrames = 1024;
    platform::AudioOpenResult result = platform::AudioOpenResult::Failed;
    std::string why;
    stream = platform::GetAudioOut().Open("effects", format, &DXSound::Pull, this, &result, &why);
    switch (result) {
    case platform::AudioOpenResult::Ok:
        break;
    case platform::AudioOpenResult::NoDevice:
        // No sound hardware: the game runs silently.
        Log("AudioOut::Open found no audio device (%s)", why.c_str());
        // enabled stays false here although Initialize succeeds, so LoadWave returns 0 and
        // PlayChannel returns false.
        stream.reset();
        registerWithQueue();
        return true;
    case platform::AudioOpenResult::Busy:
        // Another program holds the device: enabled, but nothing loads or plays.
        Log("AudioOut::Open found the audio device busy (%s)", why.c_str());
        stream.reset();
        enabled = true;
        deviceBusy = true;
        registerWithQueue();
        return true;
    case platform::AudioOpenResult::Failed:
        Log("AudioOut::Open failed (%s)", why.c_str());
        Error("DXSound::Initialize could not open the audio output (%s)", why.c_str());
        stream.reset();
        return false;
    }
    if (!stream) return false;
    stream->Start();
    registerWithQueue();
    enabled = true;
    Log("Initialize done");
    return true;
}

// Stops the output before emptying the mixer and the tables it plays from. The sounds are dropped
// here, whereas a second Initialize leaves them loaded.
bool DXSound::Shutdown() {
    stream.reset();
    mixer.SetVoiceCount(0);
    channels.clear();
    sounds.clear();
    if (globalQueue && listening) globalQueue->RemoveListener(this);
    listening = false;
    enabled = false;
    deviceBusy = false;
    return true;
}

// Returns the new sound's id, or 0 when nothing was loaded. An open stream is closed on each path,
// so the caller cannot read on from it afterwards.
int DXSound::LoadWave(Nuvo::IO::IIOStream& in, bool positional, int type) {
    if (!in.IsOpen()) return 0;
    if (!enabled || deviceBusy) {
        in.Close();
        return 0;
    }
    // Takes the lowest free id, starting at 1 because 0 means failure. With 1, 2 and 4 loaded the
    // next sound gets 3, so the id of an unloaded sound can come back for a different one.
    int id = 1;
    while (sounds.count(id))
        ++id;

    StreamWaveSource source(in);
    WaveFormat format;
    std::shared_ptr<SoundBuffer> buffer;
    std::string detail;
    WaveError error = ReadWave(source, format, buffer, &detail);
    in.Close();
    if (error != WaveError::None) {
        Error("DXSound::LoadWave refused: %s", detail.c_str());
        return 0;
    }
    SoundRecord record;
    record.format = format;
    record.type = type;
    // The length has to be read before the buffer is moved into the record, which leaves the local
    // pointer empty.
    record.length = buffer->Bytes();
    record.positional = positional;
    record.buffer = std::move(buffer);
    sounds[id] = std::move(record);
    return id;
}

bool DXSound::UnloadSound(int id) {
    auto it = sounds.find(id);
    if (it == sounds.end()) return false;
    // Channels let go of the buffer before the sound is erased. A channel's soundId is not
    // cleared, which is why StopSound also checks hasBuffer.
    for (size_t c = 0; c < channels.size(); ++c)
        if (channels[c].soundId == id) ReleaseChannel(static_cast<int>(c));
    sounds.erase(it);
    return true;
}

void DXSound::ReleaseChannel(int channel) {
    ChannelRecord& ch = channels[static_cast<size_t>(channel)];
    // A channel without a buffer is already free, so releasing twice does no harm.
    if (!ch.hasBuffer) return;
    mixer.Stop(channel);
    mixer.Assign(channel, nullptr);
    ch.hasBuffer = false;
}

// Returns the first unreserved channel that is empty or whose sound has ended, or -1 when all are
// taken. An ended or stopped sound keeps its buffer attached, so hasBuffer alone does not mean the
// channel is in use.
int DXSound::FindFreeChannel() {
    for (size_t c = 0; c < channels.size(); ++c) {
        const ChannelRecord& ch = channels[c];
        if (ch.reserved) continue;
        if (!ch.hasBuffer) return static_cast<int>(c);
        uint32_t status = mixer.Status(static_cast<int>(c));
        if (!(status & (SoundMixer::StatusPlaying | SoundMixer::StatusLooping))) return static_cast<int>(c);
    }
    return -1;
}

bool DXSound::Play(int id, int startPosition) {
    return PlayChannel(id, -1, startPosition, 100, 0, 0, false);
}

// Plays a loaded sound on the given channel, or on a free one for -1. Naming a channel cuts off
// what it was playing, even when it is reserved. A frequency of 0 means the sound's own sample
// rate. Once a channel is found the result is true: a refused pan, volume or frequency is reported
// through Error and the sound still starts.
bool DXSound::PlayChannel(int id, int channel, int startPosition, int volume, int pan, int frequency,
                          bool loop) {
    if (!enabled || deviceBusy) return false;
    auto it = sounds.find(id);
    if (it == sounds.end()) return false;
    const SoundRecord& sound = it->second;
    if (channel == -1) channel = FindFreeChannel();
    if (channel < 0 || channel >= static_cast<int>(channels.size())) return false;
    if (frequency == 0) frequency = static_cast<int>(sound.format.sampleRate);

    // Whatever the channel held is stopped and let go.
    ReleaseChannel(channel);

    mixer.Assign(channel, sound.buffer);
    ChannelRecord& ch = channels[static_cast<size_t>(channel)];
    ch.hasBuffer = true;
    ch.volume = std::min(volume, 100);
    ch.pan = pan;
    ch.frequency = frequency;
    ch.loop = loop;
    ch.soundId = id;

    // A position outside the buffer leaves it at the start.
    if (startPosition > 0) mixer.SetPosition(channel, static_cast<uint32_t>(startPosition));
    // The sign is tested before the cast, as a negative frequency would turn into a very large
    // unsigned one.
    if (frequency < 0 || !mixer.SetFrequency(channel, static_cast<uint32_t>(frequency)))
        Error("DXSound::PlayChannel SetFrequency failed (%x)", InvalidParam);
    // The mixer takes hundredths, so a pan of -50 is passed on as -5000.
    if (pan < -100 || pan > 100 || !mixer.SetPan(channel, pan * 100))
        Error("DXSound::PlayChannel SetPan failed (%x)", InvalidParam);
    // A negative or oversized volume is clamped so that it never reads outside the table.
    int attenuation = VolumeToAttenuation(GetTypeVolume(sound.type) * std::clamp(ch.volume, 0, 100) / 100);
    if (!mixer.SetVolume(channel, attenuation))
        Error("DXSound::PlayChannel SetVolume failed (%x)", InvalidParam);
    if (!mixer.Play(channel, loop)) Error("DXSound::PlayChannel Play failed (%x)", InvalidParam);
    return true;
}

// Stops the voice but leaves the buffer attached. FindFreeChannel sees from the mixer's status
// that the channel can be used again.
void DXSound::StopChannel(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels.size())) return;
    if (channels[static_cast<size_t>(channel)].hasBuffer) mixer.Stop(channel);
}

void DXSound::StopSound(int id) {
    for (size_t c = 0; c < channels.size(); ++c)
        if (channels[c].hasBuffer && channels[c].soundId == id) mixer.Stop(static_cast<int>(c));
}

void DXSound::StopAll() {
    mixer.StopAll();
}

// A channel number out of range and a channel without a buffer both read as 0, the same as one
// with no status bits set.
uint32_t DXSound::GetChannelStatus(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels.size())) return 0;
    if (!channels[static_cast<size_t>(channel)].hasBuffer) return 0;
    return mixer.Status(channel);
}

// The pointer leads into the channel table, so it must not be kept across Initialize or Shutdown,
// which rebuild or empty that table.
const DXSound::ChannelRecord* DXSound::GetChannel(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(channels.size())) return nullptr;
    return &channels[static_cast<size_t>(channel)];
}

// Null for an unknown id. The record is gone after UnloadSound for that id or after Shutdown, so
// the pointer is for immediate use.
const DXSound::SoundRecord* DXSound::GetSound(int id) const {
    auto it = sounds.find(id);
    return it == sounds.end() ? nullptr : &it->second;
}

} // namespace Strata
