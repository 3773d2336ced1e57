/*
 * Records the input that a run of the program receives and later feeds it back in place of the
 * real devices. BeginPass cuts the run into passes and sets the virtual time; within a pass,
 * device queries are numbered per channel and window events per message pump. Recording notes an
 * answer only when it differs from the last one, while playback looks up the same pass, channel
 * and call and otherwise keeps the answer it has. Both modes work on one shared State, so a
 * replayed run must ask its questions in the same order as the recorded one.
 */
#include "platform/InputJournal.h"

#include "platform/Clock.h"
#include "platform/WindowBase.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <tuple>

namespace platform {

// The selected backend's own devices (InputDevices.cpp).
InputDevices& BackendInputDevices();

namespace journal {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Window events are answered per pump; everything else per call of its channel.
bool IsWindowKind(uint8_t kind) {
    // Relies on the window kinds being numbered without a gap from Queue to Resize; another kind
    // placed between them would be matched by pump instead of by call.
    return kind >= Event::Queue && kind <= Event::Resize;
}

// Declared early because State holds a pointer to it, while its methods need State complete.
class JournalDevices;

struct State {
    Mode mode = Mode::Off;
    Journal journal; // being recorded, or being played
    bool realSpeed = false;
    uint64_t stepNs = 0; // recording: the fixed step, 0 for the wall clock
    // Index of the running pass in `journal.passes`; 0 is the start-up before the first BeginPass.
    uint64_t pass = 0;
    // Sum of the frame times of the passes so far. It is kept in whole nanoseconds, so playback
    // adds up to exactly the virtual times of the recording.
    uint64_t totalNs = 0;
    uint64_t beyond = 0;
    bool interrupted = false;
    // Wall-clock origin of the run. Real-speed playback moves it back to shorten long pauses.
    SteadyClock::time_point start;
    // Number of the latest pump of this pass, counted from 1. In playback it can jump ahead, see
    // StartPump.
    uint32_t pumps = 0;
    bool inPump = false;
    std::map<uint64_t, uint32_t> calls; // per channel: calls made in this pass
    // Playback: the pass's events sorted for lookup (window events by pump, the others by
    // channel and call), so a pass with many events costs no more than reading them once.
    std::vector<const Event*> windowEvents, answers;
    // The answers as they stand (both modes answer from these).
    std::vector<std::vector<uint8_t>> deviceStates;
    // Index 0 holds the cursor asked for with a window, index 1 without one. These starting values
    // are part of the journal's meaning: an answer equal to them is not recorded, so a changed
    // default would replay older journals differently.
    bool cursorOk[2] = {true, true};
    int32_t cursorX[2] = {0, 0}, cursorY[2] = {0, 0};
    bool windowActive = true;
    uint32_t mouseButtons = 0;
    JournalDevices* devices = nullptr;
};

State& S() {
    static State state;
    return state;
}

// Call numbers start at 1 in each pass, because BeginPass clears the map. Kind and target are
// packed into one key: kind 3 with target 1 gives 0x300000001. A query must take its number in
// both modes, even when nothing gets noted, or later calls of the channel would no longer match.
uint32_t NextCall(uint8_t kind, uint32_t target) {
    return ++S().calls[(uint64_t(kind) << 32) | target];
}

// Null once playback has run past the last recorded pass.
Pass* CurrentPass() {
    State& s = S();
    if (s.pass < s.journal.passes.size()) return &s.journal.passes[s.pass];
    return nullptr;
}

auto ChannelKey(const Event* e) {
    return std::make_tuple(e->kind, e->target, e->call);
}

// Playback: sorts the events of the pass now running for the lookups below.
void IndexPass() {
    State& s = S();
    s.windowEvents.clear();
    s.answers.clear();
    const Pass* p = CurrentPass();
    // Past the end both lists stay empty, so lookups find nothing and the last answers hold.
    if (p == nullptr) return;
    for (const Event& e : p->events)
        (IsWindowKind(e.kind) ? s.windowEvents : s.answers).push_back(&e);
    // A stable sort keeps events of the same pump in the order they were recorded, which is the
    // order EventsOfPump returns them in.
    std::stable_sort(s.windowEvents.begin(), s.windowEvents.end(),
                     [](const Event* a, const Event* b) { return a->call < b->call; });
    std::stable_sort(s.answers.begin(), s.answers.end(),
                     [](const Event* a, const Event* b) { return ChannelKey(a) < ChannelKey(b); });
}

// Playback: the event recorded for this call of the channel in this pass (the first of equals).
const Event* Recorded(uint8_t kind, uint32_t target, uint32_t call) {
    const std::vector<const Event*>& answers = S().answers;
    const auto key = std::make_tuple(kind, target, call);
    const auto it = std::lower_bound(answers.begin(), answers.end(), key,
                                     [](const Event* e, const auto& k) { return ChannelKey(e) < k; });
    // The search lands on the first key not below the one asked for, so equality must still be
    // checked. With events at calls 3 and 7, call 5 lands on 7 and yields null, and the answer set
    // at call 3 stays.
    return it != answers.end() && ChannelKey(*it) == key ? *it : nullptr;
}

// Playback: the first window event of a pump after `pump`, or null.
const Event* FirstWindowEventAfter(uint32_t pump) {
    const std::vector<const Event*>& events = S().windowEvents;
    const auto it = std::upper_bound(events.begin(), events.end(), pump,
                                     [](uint32_t p, const Event* e) { return p < e->call; });
    return it != events.end() ? *it : nullptr;
}

// A device's state after a recorded change.
void ApplyChanges(std::vector<uint8_t>& state, const Event& e) {
    // For a device state, `message` carries the buffer size. New bytes start at zero, matching
    // Poll, which counts missing old bytes as zero when it collects the changes.
    state.resize(e.message, 0);
    for (const StateChange& c : e.changes)
        if (c.offset < state.size()) state[c.offset] = c.value;
}

void NoteAnswer(uint8_t kind, uint32_t target, uint32_t call, uint32_t message, uint64_t wParam,
                int64_t lParam, std::vector<StateChange> changes = {}) {
    Event e;
    e.kind = kind;
    e.target = target;
    e.call = call;
    e.message = message;
    e.wParam = wParam;
    e.lParam = lParam;
    e.changes = std::move(changes);
    Note(e);
}

// A force effect that does nothing (playback) or passes on to the real one (recording). Its
// answers do not depend on the real device, so both sides see the same.
class JournalEffect : public ForceEffect {
  public:
    // `real` may be null, in playback or when the real device refused the effect; the calls then
    // just report success.
    explicit JournalEffect(std::unique_ptr<ForceEffect> real) : real_(std::move(real)) {}
    int32_t SetParameters(const int32_t* direction, int axisCount, int32_t magnitude, bool start) override {
        if (real_) real_->SetParameters(direction, axisCount, magnitude, start);
        return DI_OK;
    }
    int32_t Start(uint32_t iterations) override {
        if (real_) real_->Start(iterations);
        return DI_OK;
    }
    int32_t Stop() override {
        if (real_) real_->Stop();
        return DI_OK;
    }

  private:
    std::unique_ptr<ForceEffect> real_;
};

// A device as the journal knows it: the objects come from the journal, the state buffer of each
// poll from the real device (recording) or from the journal (playback). Acquisition and format
// answers are the journal device's own, so they do not depend on what the real device does.
class JournalDevice : public InputDevice {
  public:
    // Keeps its own copy of `info`, so a later enumeration that rebuilds the journal's device list
    // does not disturb an open device.
    JournalDevice(uint32_t index, const Device& info, std::unique_ptr<InputDevice> real)
        : index_(index), info_(info), real_(std::move(real)) {
        for (const DeviceObject& o : info_.objects)
            objects_.push_back(
                {o.name, o.type, o.dataOffset, static_cast<AxisKind>(o.axis), o.forceFeedbackActuator});
    }

    const std::vector<InputObject>& Objects() const override { return objects_; }

    int32_t GetRange(size_t object, int32_t& rangeMin, int32_t& rangeMax) override {
        if (object >= objects_.size()) return DIERR_OBJECTNOTFOUND;
        if (!(objects_[object].type & (DIDFT_ABSAXIS | DIDFT_RELAXIS))) return DIERR_UNSUPPORTED;
        rangeMin = info_.objects[object].rangeMin;
        rangeMax = info_.objects[object].rangeMax;
        return DI_OK;
    }

    // All entries are checked before anything is changed, so a refused format leaves the old one
    // in force here and on the real device.
    int32_t SetDataFormat(const std::vector<DataFormatEntry>& entries, uint32_t dataSize) override {
        if (acquired_) return DIERR_GENERIC;
        for (const DataFormatEntry& e : entries) {
            size_t found = objects_.size();
            for (size_t i = 0; i < objects_.size(); ++i)
                if (objects_[i].dataOffset == e.offset) found = i;
            if (found == objects_.size()) return DIERR_INVALIDPARAM;
            const uint32_t width = (objects_[found].type & (DIDFT_PSHBUTTON | DIDFT_TGLBUTTON)) ? 1 : 4;
            // The sum is taken in 64 bits because in 32 bits an offset near the top would wrap:
            // 0xFFFFFFFE + 4 would become 2 and pass the test.
            if (uint64_t(e.offset) + width > dataSize) return DIERR_INVALIDPARAM;
        }
        if (real_) real_->SetDataFormat(entries, dataSize);
        dataSize_ = dataSize;
        hasFormat_ = true;
        return DI_OK;
    }

    int32_t SetCooperativeLevel(WindowHandle window, bool exclusive, bool background) override {
        if (real_) real_->SetCooperativeLevel(window, exclusive, background);
        return DI_OK;
    }

    int32_t Acquire() override {
        if (!hasFormat_) return DIERR_INVALIDPARAM;
        // The real device may refuse here without the caller seeing it; Poll tries again to
        // acquire it.
        if (real_) real_->Acquire();
        acquired_ = true;
        return DI_OK;
    }
    int32_t Unacquire() override {
        if (real_) real_->Unacquire();
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }

    // Brings the stored state up to date, which GetDeviceState then copies out. An unacquired
    // device returns before taking a call number; as `acquired_` does not depend on the real
    // device, that happens alike in both modes.
    int32_t Poll() override {
        if (!acquired_) return DIERR_NOTACQUIRED;
        State& s = S();
        if (index_ >= s.deviceStates.size()) s.deviceStates.resize(index_ + 1);
        std::vector<uint8_t>& current = s.deviceStates[index_];
        const uint32_t call = NextCall(Event::DeviceState, index_);
        if (s.mode == Mode::Record && real_) {
            int32_t hr = real_->Poll();
            // A device that was lost and has come back reports that it is not acquired, so it is
            // acquired again and polled once more.
            if (hr == DIERR_NOTACQUIRED && real_->Acquire() == DI_OK) hr = real_->Poll();
            std::vector<uint8_t> fresh(dataSize_, 0);
            // When the read fails, the old state stays and nothing is noted, so playback holds the
            // same state at this call. The first successful read differs from the empty state by
            // its size alone and is noted even if every byte is zero.
            if ((hr == DI_OK || hr == DI_NOEFFECT) &&
                real_->GetDeviceState(fresh.data(), dataSize_) == DI_OK && fresh != current) {
                std::vector<StateChange> changes;
                // Only changed bytes are stored. With an empty old state and fresh bytes 00 80 00
                // 00, the single change is offset 1, value 0x80.
                for (uint32_t i = 0; i < dataSize_; ++i)
                    if (fresh[i] != (i < current.size() ? current[i] : 0)) changes.push_back({i, fresh[i]});
                current = std::move(fresh);
                NoteAnswer(Event::DeviceState, index_, call, dataSize_, 0, 0, std::move(changes));
            }
        } else if (s.mode == Mode::Play) {
            if (const Event* e = Recorded(Event::DeviceState, index_, call)) ApplyChanges(current, *e);
        }
        // Success is reported even if the real poll failed, since playback has no record of such a
        // failure and could not repeat it.
        return DI_OK;
    }

    int32_t GetDeviceState(void* buffer, uint32_t size) override {
        if (!acquired_) return DIERR_NOTACQUIRED;
        if (buffer == nullptr || size != dataSize_) return DIERR_INVALIDPARAM;
        State& s = S();
        auto* bytes = static_cast<uint8_t*>(buffer);
        // Cleared first because the stored state can be missing, before the first Poll, or shorter
        // than the buffer, after a larger format was set.
        std::fill(bytes, bytes + size, uint8_t(0));
        if (index_ < s.deviceStates.size()) {
            const std::vector<uint8_t>& current = s.deviceStates[index_];
            std::copy(current.begin(), current.begin() + std::min<size_t>(current.size(), size), bytes);
        }
        return DI_OK;
    }

    int32_t SetAutoCenter(bool on) override {
        if (real_) real_->SetAutoCenter(on);
        return info_.forceFeedback ? DI_OK : DIERR_UNSUPPORTED;
    }
    int32_t CreateConstantForce(const std::vector<uint32_t>& axes, const int32_t* direction,
                                int32_t magnitude, std::unique_ptr<ForceEffect>& effect) override {
        if (!info_.forceFeedback) return DIERR_UNSUPPORTED;
        std::unique_ptr<ForceEffect> real;
        // A failed creation still yields an effect, one without a real counterpart, so the caller
        // gets the answer that playback will give.
        if (real_ && real_->CreateConstantForce(axes, direction, magnitude, real) != DI_OK) real.reset();
        effect = std::make_unique<JournalEffect>(std::move(real));
        return DI_OK;
    }

  private:
    uint32_t index_;
    Device info_;
    std::unique_ptr<InputDevice> real_;
    std::vector<InputObject> objects_;
    uint32_t dataSize_ = 0;
    bool hasFormat_ = false;
    bool acquired_ = false;
};

// While recording, system answers are written into the journal and then returned from there, so
// the caller sees the values playback will return, including any narrowing on the way. Answers
// that vary during a run become numbered events instead.
class JournalDevices : public InputDevices {
  public:
    bool Open() override {
        State& s = S();
        if (s.mode == Mode::Record) s.journal.system.devicesOpened = BackendInputDevices().Open();
        return s.journal.system.devicesOpened;
    }
    void Close() override {
        if (S().mode == Mode::Record) BackendInputDevices().Close();
    }
    bool EnumDevices(std::vector<InputDeviceInstance>& out) override {
        State& s = S();
        System& sys = s.journal.system;
        if (s.mode == Mode::Record) {
            std::vector<InputDeviceInstance> real;
            if (!BackendInputDevices().EnumDevices(real)) return false;
            // The list is built afresh, so what an earlier CreateDevice stored about objects and
            // ranges is gone until the device is created again.
            sys.devices.clear();
            for (const InputDeviceInstance& d : real) {
                Device device;
                device.name = d.name;
                device.deviceType = d.deviceType;
                device.forceFeedback = d.forceFeedback;
                sys.devices.push_back(device);
            }
        }
        if (!sys.devicesOpened) return false;
        out.clear();
        for (const Device& d : sys.devices)
            out.push_back({d.name, d.deviceType, d.forceFeedback});
        return true;
    }
    std::unique_ptr<InputDevice> CreateDevice(size_t index) override {
        State& s = S();
        System& sys = s.journal.system;
        if (index >= sys.devices.size()) return nullptr;
        // A reference into the journal's list, so what is filled in below is kept for playback.
        Device& info = sys.devices[index];
        std::unique_ptr<InputDevice> real;
        if (s.mode == Mode::Record) {
            real = BackendInputDevices().CreateDevice(index);
            info.opened = real != nullptr;
            info.objects.clear();
            if (real) {
                const std::vector<InputObject>& objects = real->Objects();
                for (size_t i = 0; i < objects.size(); ++i) {
                    const InputObject& o = objects[i];
                    DeviceObject d{o.name, o.type, o.dataOffset, static_cast<uint8_t>(o.axis),
                                   o.forceFeedbackActuator};
                    // Buttons and hats have no range to ask for and keep the defaults of
                    // DeviceObject.
                    if (o.type & (DIDFT_ABSAXIS | DIDFT_RELAXIS)) real->GetRange(i, d.rangeMin, d.rangeMax);
                    info.objects.push_back(d);
                }
            }
        }
        // Playback refuses a device that could not be opened during the recording. Otherwise it
        // builds one with a null `real`.
        if (!info.opened) return nullptr;
        return std::make_unique<JournalDevice>(static_cast<uint32_t>(index), info, std::move(real));
    }
    int KeyboardDelay() override {
        System& sys = S().journal.system;
        if (S().mode == Mode::Record) sys.keyboardDelay = BackendInputDevices().KeyboardDelay();
        return sys.keyboardDelay;
    }
    int KeyboardSpeed() override {
        System& sys = S().journal.system;
        if (S().mode == Mode::Record) sys.keyboardSpeed = BackendInputDevices().KeyboardSpeed();
        return sys.keyboardSpeed;
    }
    bool MouseButtonsSwapped() override {
        System& sys = S().journal.system;
        if (S().mode == Mode::Record) sys.mouseButtonsSwapped = BackendInputDevices().MouseButtonsSwapped();
        return sys.mouseButtonsSwapped;
    }
    uint32_t ScanCodeToVirtualKey(uint32_t scanCode) override {
        System& sys = S().journal.system;
        if (scanCode >= sys.virtualKeys.size()) return 0;
        if (S().mode == Mode::Record) {
            const uint32_t vk = BackendInputDevices().ScanCodeToVirtualKey(scanCode);
            // The journal keeps one byte per scan code, so a value of 256 or more is stored as 0,
            // meaning no key.
            sys.virtualKeys[scanCode] = static_cast<uint8_t>(vk < 256 ? vk : 0);
        }
        return sys.virtualKeys[scanCode];
    }
    // `window` is not part of the channel; calls for different windows share one count and one
    // last answer. If the backend answers true, true, false, only call 3 is noted, because the
    // starting value is true.
    bool IsActiveWindow(WindowHandle window) override {
        State& s = S();
        const uint32_t call = NextCall(Event::ActiveWindow, 0);
        if (s.mode == Mode::Record) {
            const bool now = BackendInputDevices().IsActiveWindow(window);
            if (now != s.windowActive) {
                s.windowActive = now;
                NoteAnswer(Event::ActiveWindow, 0, call, now ? 1 : 0, 0, 0);
            }
        } else if (const Event* e = Recorded(Event::ActiveWindow, 0, call)) {
            s.windowActive = e->message != 0;
        }
        return s.windowActive;
    }
    bool GetCursorPos(WindowHandle window, int& x, int& y) override {
        State& s = S();
        // Client and screen coordinates are separate channels, so alternating between them does
        // not look like a movement at every call.
        const uint32_t channel = window != nullptr ? 0 : 1;
        const uint32_t call = NextCall(Event::Cursor, channel);
        if (s.mode == Mode::Record) {
            int rx = 0, ry = 0;
            const bool ok = BackendInputDevices().GetCursorPos(window, rx, ry);
            if (ok != s.cursorOk[channel] || rx != s.cursorX[channel] || ry != s.cursorY[channel]) {
                s.cursorOk[channel] = ok;
                s.cursorX[channel] = rx;
                s.cursorY[channel] = ry;
                // x travels as an unsigned 32-bit value and y as a signed one. An x of -5 is
                // stored as 4294967291, and the casts in the playback branch turn it back into -5.
                NoteAnswer(Event::Cursor, channel, call, ok ? 1 : 0, static_cast<uint32_t>(rx), ry);
            }
        } else if (const Event* e = Recorded(Event::Cursor, channel, call)) {
            s.cursorOk[channel] = e->message != 0;
            s.cursorX[channel] = static_cast<int32_t>(static_cast<uint32_t>(e->wParam));
            s.cursorY[channel] = static_cast<int32_t>(e->lParam);
        }
        x = s.cursorX[channel];
        y = s.cursorY[channel];
        return s.cursorOk[channel];
    }
    uint32_t AsyncMouseButtons() override {
        State& s = S();
        const uint32_t call = NextCall(Event::MouseButtons, 0);
        if (s.mode == Mode::Record) {
            const uint32_t now = BackendInputDevices().AsyncMouseButtons();
            if (now != s.mouseButtons) {
                s.mouseButtons = now;
                NoteAnswer(Event::MouseButtons, 0, call, now, 0, 0);
            }
        } else if (const Event* e = Recorded(Event::MouseButtons, 0, call)) {
            s.mouseButtons = e->message;
        }
        return s.mouseButtons;
    }
    // The multimedia joystick calls serve only the window-message input back end, which this
    // program does not use: they are passed on while recording and answer "none" while playing.
    uint32_t JoystickCount() override {
        return S().mode == Mode::Record ? BackendInputDevices().JoystickCount() : 16;
    }
    uint32_t JoystickPos(uint32_t id, JoystickPosition& position) override {
        if (S().mode == Mode::Record) return BackendInputDevices().JoystickPos(id, position);
        return id < 16 ? JOYERR_UNPLUGGED : JOYERR_PARMS;
    }
};

// Clears the whole state, the journal included, so whatever is still wanted must be taken out
// first. The devices object survives, which keeps references handed out by GetInputDevices valid
// across recordings and playbacks.
void Reset(Mode mode) {
    State& s = S();
    JournalDevices* devices = s.devices;
    s = State();
    s.devices = devices != nullptr ? devices : new JournalDevices; // lives for the process
    s.mode = mode;
    s.start = SteadyClock::now();
}

// Null when the current window object is not built on WindowBase; callers have to check.
WindowBase* Base() {
    return dynamic_cast<WindowBase*>(&GetWindow());
}

} // namespace

Mode CurrentMode() {
    return S().mode;
}

void StartRecording(double stepSeconds) {
    Reset(Mode::Record);
    State& s = S();
    // Rounded to the nearest nanosecond: 0.01 s becomes 10,000,000. Zero or a negative step
    // selects the wall clock.
    s.stepNs = stepSeconds > 0.0 ? static_cast<uint64_t>(stepSeconds * 1e9 + 0.5) : 0;
    // Gives Note a pass to write to before the first BeginPass, and keeps `pass` equal to the
    // index of the newest pass.
    s.journal.passes.emplace_back(); // start-up
    SetVirtualStep(stepSeconds > 0.0 ? stepSeconds : 0.01);
    SetVirtualTime(0.0);
}

void StartPlayback(Journal&& journal, bool realSpeed) {
    Reset(Mode::Play);
    State& s = S();
    s.journal = std::move(journal);
    // BeginPass reads the last pass when playback runs past the end, so there must be at least
    // one.
    if (s.journal.passes.empty()) s.journal.passes.emplace_back();
    // Must follow the move above, since the index points into the journal's own events.
    IndexPass();
    s.realSpeed = realSpeed;
    SetVirtualStep(0.01);
    SetVirtualTime(0.0);
}

void StartPlayback(const Journal& journal, bool realSpeed) {
    // The copy is finished before Reset clears the state, so even the journal returned by
    // Recorded() can be passed in.
    StartPlayback(Journal(journal), realSpeed);
}

void Stop() {
    Reset(Mode::Off);
}

void BeginPass() {
    State& s = S();
    if (s.mode == Mode::Off) return;
    // Advanced before the new pass is appended or looked up, so that it is the index of that pass
    // in either mode.
    ++s.pass;
    s.pumps = 0;
    s.calls.clear();
    uint64_t frame = 0;
    if (s.mode == Mode::Record) {
        if (s.stepNs != 0) {
            frame = s.stepNs;
        } else {
            const auto now =
                std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - s.start).count();
            const uint64_t elapsed = now > 0 ? static_cast<uint64_t>(now) : 0;
            // Measured against the sum so far, not the previous call, so errors do not add up: at
            // 35 ms elapsed with 20 ms counted, the frame is 15 ms. The test keeps the unsigned
            // difference from wrapping.
            frame = elapsed > s.totalNs ? elapsed - s.totalNs : 0;
        }
        Pass p;
        p.frameNs = frame;
        s.journal.passes.push_back(std::move(p));
    } else {
        if (s.pass < s.journal.passes.size()) {
            frame = s.journal.passes[s.pass].frameNs;
        } else {
            // Past the end: the run goes on at the last step until it closes (see PassesBeyondEnd).
            frame = s.journal.passes.back().frameNs;
            // The close message is posted only on the first pass beyond the end; later ones are
            // just counted.
            if (s.beyond++ == 0) {
                if (WindowBase* base = Base(); base != nullptr && base->NewestWindow() != nullptr)
                    base->PostMessage(base->NewestWindow(), WM_CLOSE, 0, 0);
            }
        }
    }
    // Has to wait until `pass` has advanced, or the lookups would serve the previous pass.
    if (s.mode == Mode::Play) IndexPass();
    s.totalNs += frame;
    SetVirtualTime(static_cast<double>(s.totalNs) / 1e9);
    if (s.mode == Mode::Play && s.realSpeed) {
        const auto due = s.start + std::chrono::nanoseconds(s.totalNs);
        const auto now = SteadyClock::now();
        // A long pause of the recording (a window left inactive) is kept to at most a second.
        if (due - now > std::chrono::seconds(1)) s.start -= (due - now) - std::chrono::seconds(1);
        std::this_thread::sleep_until(s.start + std::chrono::nanoseconds(s.totalNs));
    }
}

uint64_t PassIndex() {
    return S().pass;
}

uint64_t PassesBeyondEnd() {
    return S().beyond;
}

bool Interrupted() {
    return S().interrupted;
}

void NoteInterrupted() {
    S().interrupted = true;
}

const Journal& Recorded() {
    return S().journal;
}

Journal TakeRecorded() {
    // Moved out first, because Reset would destroy it.
    Journal taken = std::move(S().journal);
    Reset(Mode::Off);
    return taken;
}

InputDevices* Devices() {
    State& s = S();
    // Null while the journal is off, which sends GetInputDevices on to the backend.
    return s.mode == Mode::Off ? nullptr : s.devices;
}

bool PostInputMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    WindowBase* base = Base();
    if (base == nullptr) return GetWindow().PostMessage(window, message, wParam, lParam);
    return base->PostInput(window, message, wParam, lParam);
}

uint32_t StartPump(bool wait) {
    State& s = S();
    s.inPump = true;
    ++s.pumps;
    if (s.mode == Mode::Play && wait) {
        // Searching from one below the current number includes this pump itself. If pump 3 waits
        // and the next events belong to pump 6, the number jumps to 6 so that the wait finds them.
        // Without further events it stays at 3.
        const Event* next = FirstWindowEventAfter(s.pumps - 1);
        if (next != nullptr && next->call > s.pumps) s.pumps = next->call;
    }
    return s.pumps;
}

void EndPump() {
    S().inPump = false;
}

bool InPump() {
    return S().inPump;
}

void Note(const Event& event) {
    State& s = S();
    // During playback this does nothing, so replayed events are not recorded again.
    if (s.mode != Mode::Record || s.journal.passes.empty()) return;
    Event e = event;
    // A window event outside a pump is taken by the next one.
    if (IsWindowKind(e.kind)) e.call = s.inPump ? s.pumps : s.pumps + 1;
    s.journal.passes.back().events.push_back(std::move(e));
}

// The pointers lead into the running pass and must not be kept beyond the next BeginPass or a
// change of mode.
std::vector<const Event*> EventsOfPump(uint32_t pump) {
    const std::vector<const Event*>& events = S().windowEvents;
    auto it = std::lower_bound(events.begin(), events.end(), pump,
                               [](const Event* e, uint32_t p) { return e->call < p; });
    std::vector<const Event*> out;
    for (; it != events.end() && (*it)->call == pump; ++it)
        out.push_back(*it);
    return out;
}

bool MoreWindowEventsAfter(uint32_t pump) {
    return FirstWindowEventAfter(pump) != nullptr;
}

} // namespace journal

} // namespace platform
