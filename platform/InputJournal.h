#pragma once
// The input journal: everything from outside that reaches the engine through the platform layer,
// per loop pass, so that a run can be recorded and played back exactly (demos).
//
// What it covers: the frame time of every loop pass (the clock runs virtual while recording or
// playing, set once per pass), what a backend's native events do to the windows (queued key,
// mouse, character and close messages, activation, size reports; the scripted devices of the
// headless backend count as native too), every device poll's state buffer, and the answers of the
// system queries the input service makes (cursor, active window, mouse buttons, keyboard repeat,
// scan-code layout, the device list with its objects).
//
// Recording wraps the selected backend: its devices and events still drive the run, and the
// journal notes each answer. Playback replaces them: the devices are rebuilt from the journal,
// native events of the real window (if any) are dropped, and each pump, poll and query gets the
// answer recorded for it. Both sides number the calls of a pass the same way, so a deterministic
// engine sees exactly the same input.

#include "platform/InputDevices.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::journal {

// A byte of a device's state buffer that differs from the device's state before it.
struct StateChange {
    uint32_t offset = 0;
    uint8_t value = 0;
    bool operator==(const StateChange&) const = default;
};

// One answer within a loop pass.
struct Event {
    enum Kind : uint8_t {
        Queue = 1,        // target window: a message queued (message, wParam, lParam)
        Activate = 2,     // target window became active
        Deactivate = 3,   // target window lost the focus
        Resize = 4,       // target window: size report (message = report kind, wParam x lParam size)
        DeviceState = 5,  // target device: the state a poll left (message = its size, changes)
        Cursor = 6,       // target 0 for a window, 1 for the screen: message = ok, wParam = x, lParam = y
        ActiveWindow = 7, // message = 1 when the window is the active one
        MouseButtons = 8, // message = the button bits
    };
    uint8_t kind = 0;
    uint32_t target = 0; // window index, device index or cursor channel
    uint32_t call = 0;   // which pump (windows) or call (devices, queries) of its pass, from 1
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    // DeviceState: the bytes that differ from the device's state before (offsets rising), so a
    // journal grows with what changed, never with whole states.
    std::vector<StateChange> changes;

    bool operator==(const Event&) const = default;
};

struct Pass {
    uint64_t frameNs = 0; // the clock's step into this pass
    std::vector<Event> events;
    bool operator==(const Pass&) const = default;
};

struct DeviceObject {
    std::string name;
    uint32_t type = 0;
    uint32_t dataOffset = 0;
    uint8_t axis = 0;
    bool forceFeedbackActuator = false;
    int32_t rangeMin = 0, rangeMax = 0;
    bool operator==(const DeviceObject&) const = default;
};

struct Device {
    std::string name;
    uint32_t deviceType = 0;
    bool forceFeedback = false;
    bool opened = false; // CreateDevice succeeded
    std::vector<DeviceObject> objects;
    bool operator==(const Device&) const = default;
};

// Answers that hold for the whole run.
struct System {
    int32_t keyboardDelay = 1;
    int32_t keyboardSpeed = 31;
    bool mouseButtonsSwapped = false;
    bool devicesOpened = false;                                      // the input system could be opened
    std::vector<uint8_t> virtualKeys = std::vector<uint8_t>(256, 0); // scan code -> virtual key
    std::vector<Device> devices;
    bool operator==(const System&) const = default;
};

struct Journal {
    System system;
    // Pass 0 is the start-up before the first loop pass; pass N is loop pass N.
    std::vector<Pass> passes;
    bool operator==(const Journal&) const = default;
};

enum class Mode { Off, Record, Play };

Mode CurrentMode();
inline bool Recording() {
    return CurrentMode() == Mode::Record;
}
inline bool Playing() {
    return CurrentMode() == Mode::Play;
}

// Starts recording. stepSeconds > 0: every pass advances the clock by that step (a virtual run);
// 0: each pass takes the wall-clock time that passed since the one before.
void StartRecording(double stepSeconds);
// Starts playing `journal` (taken over). realSpeed: each pass waits until its recorded time has passed on the
// wall clock; otherwise the passes run as fast as they can.
void StartPlayback(Journal&& journal, bool realSpeed);
// The same with a copy, for a journal that is played again later.
void StartPlayback(const Journal& journal, bool realSpeed);
// Back to the backend's own input (tests).
void Stop();

// The start of a loop pass: sets the clock and counts the pass.
void BeginPass();
// The pass now running (0 before the first).
uint64_t PassIndex();
// Playback: passes run beyond the end of the journal (0 while within it).
uint64_t PassesBeyondEnd();
// Playback: the real window was closed by the user.
bool Interrupted();

// What was recorded so far.
const Journal& Recorded();
// Hands the recorded journal over (recording ends).
Journal TakeRecorded();

// The input devices that stand in for the backend's while recording or playing (null when off).
InputDevices* Devices();

// Posts a message that comes from a user rather than from the program (scripted keys, typed
// text, the close of a script's quit): recorded as native input, dropped while playing.
bool PostInputMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// ---- for the window backend base ----
// A pump starts; returns its number within the pass (from 1). Playback: a pump that waits and has
// no events of its own takes the number of the next pump that has some (the pumps between would
// only have waited), so no loop runs for a number read from a file.
uint32_t StartPump(bool wait = false);
void EndPump();
bool InPump();
// Recording: notes what a native event did.
void Note(const Event& event);
// Playback: the window events recorded for this pump of the pass.
std::vector<const Event*> EventsOfPump(uint32_t pump);
// Playback: whether the pass has window events after this pump.
bool MoreWindowEventsAfter(uint32_t pump);
void NoteInterrupted();

} // namespace platform::journal
