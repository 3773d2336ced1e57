#pragma once
// Keystone: the application framework object. One instance per program (the application object
// derives from Keystone2d, which derives from this). It owns the top-level window and its message
// handling, the command line, the application registry (its own LocalRegistry base) and the
// display settings, the input service, the first initialisation of the sound service, the command
// console, and the pacing of the main loop: window messages, a fixed-rate tick with catch-up, and
// one frame per loop pass. The drawing steps of a frame are hooks that the 2D framework fills in.

#include "framework/DebugService.h"
#include "framework/Events.h"
#include "framework/Registry.h"
#include "framework/SubclassManager.h"
#include "framework/Win32Window.h"
#include "app/Console.h"
#include "input/XInput.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Strata {
class XBasicInput;
}

namespace Nuvo::Gamebase {

// The record the framework's event producer carries.
struct KeystoneEvent {
    std::string name;
    uint32_t type = 0x80000000;
    int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
};

// Event types the framework produces.
constexpr uint32_t KSE_DISPLAY_CHANGED = 0x80000001; // p1: page depth after a toggle, 0 after a resize
constexpr uint32_t KSE_WINDOW_MESSAGE = 0x80000100;  // p1..p3: message, wParam, lParam
constexpr uint32_t KSE_INPUT_NOTICE = 0x80000101;    // p1..p3: the input event's type, value, flags
constexpr uint32_t KSE_CONSOLE_COMMAND = 0x80000200; // name: the whole console line
constexpr uint32_t KSE_CONSOLE_TOGGLED = 0x80000201; // p1: 1 opened, 0 closed

// Creation flags.
constexpr uint32_t KS_START_FULLSCREEN = 0x01;
constexpr uint32_t KS_CAPTION_FRAME = 0x02;
constexpr uint32_t KS_PAUSED = 0x08;
constexpr uint32_t KS_CONSOLE_OPEN = 0x10;
constexpr uint32_t KS_RESIZABLE_FRAME = 0x20;
constexpr uint32_t KS_HIDE_CURSOR = 0x40;
constexpr uint32_t KS_MESSAGE_INPUT = 0x80;

// The window placement remembered for returning from full screen.
struct WindowPlacement {
    uint32_t length = 44;
    int showCommand = 0;
    platform::Rect normalPosition;
};

class Keystone : public LocalRegistry,
                 public Console,
                 public EventListener<KeystoneEvent>,
                 public EventProducer<KeystoneEvent>,
                 public EventListener<Strata::tInputEvent> {
  public:
    static constexpr int kVersionMajor = 1;
    static constexpr int kVersionMinor = 1;
    // Characters the console input line holds.
    static constexpr size_t kInputLineLimit = 200;
    // The window class of the framework's window.
    static constexpr const char* kClassName = "KeystoneClass";

    Keystone();
    ~Keystone() override;
    Keystone(const Keystone&) = delete;
    Keystone& operator=(const Keystone&) = delete;

    // The process command line, as the entry point received it (program name first). Keystone
    // copies it in Create.
    static void SetProcessCommandLine(const std::string& commandLine);
    static std::string ProcessCommandLine();
    // Joins program arguments into one command line, quoting arguments that contain spaces.
    static std::string JoinArguments(int argc, const char* const* argv);
    // Splits a command line into tokens: spaces separate, a double quote starts a token that runs
    // to the next double quote (quotes removed, spaces kept), empty tokens are dropped.
    static std::vector<std::string> SplitCommandLine(const std::string& commandLine);

    // The instance the window-class procedure serves (the first one constructed that still exists).
    static Keystone* Instance();

    virtual bool OnInit() = 0;
    virtual void OnExit() = 0;
    virtual void ResetDefaults();
    virtual bool Shutdown();
    virtual int Run();
    virtual void Quit();
    virtual void ToggleConsole();
    virtual void Pause();
    virtual void Resume();
    virtual bool ToggleFullscreen();
    virtual platform::WindowHandle GetWindowHandle();
    virtual void* GetInstance();
    virtual bool Create(int width, int height, int depth, uint32_t flags);
    virtual platform::LResult WindowProc(platform::WindowHandle window, uint32_t message,
                                         platform::WParam wParam, platform::LParam lParam);

    void HandleCommand(const std::vector<Token>& tokens, const std::string& line) override;

    // Input events become InputNotice events of the framework producer.
    bool HandleEvent(const Strata::tInputEvent& event) override;
    // Framework events: the application implements this.
    bool HandleEvent(const KeystoneEvent& event) override = 0;

    void SetLockedFps(int fps);
    // An opt-in cap on loop passes per second (0: none, the default). The loop then sleeps after
    // each pass until the next one is due; a virtual clock is never throttled.
    void SetFrameCap(int passesPerSecond) { frameCap = passesPerSecond > 0 ? passesPerSecond : 0; }
    int GetFrameCap() const { return frameCap; }
    std::string MakePath(const std::string& name) const;
    int LoadSound(const std::string& name, int flags);
    bool HasSwitch(const std::string& name) const;

    LocalRegistry& DisplaySettings() { return displaySettings; }
    const std::string& GetCommandLine() const { return commandLine; }
    const std::vector<std::string>& Switches() const { return switches; }
    const std::string& InputLine() const { return inputLine; }
    const std::string& LastCommand() const { return lastCommand; }
    uint32_t GetFlags() const { return flags; }
    bool IsFullscreen() const { return fullscreen != 0; }
    // The last Run ended because the start-up failed (its result is otherwise the quit message's
    // parameter, which may be anything).
    bool StartupFailed() const { return startupFailed; }
    bool IsActive() const { return active != 0; }
    bool IsQuitRequested() const { return quitRequested != 0; }
    float GetFps() const { return fps; }
    Strata::XBasicInput* GetInput() { return input; }
    Strata::SubclassManager& GetSubclassManager() { return subclassManager; }
    const std::string& GetTitle() const { return title; }
    void SetTitle(const std::string& text) { title = text; }
    void SetIconId(int id) { iconId = id; }
    int MouseButtons() const { return mouseButtons; }
    int MouseX() const { return mouseX; }
    int MouseY() const { return mouseY; }

    // Replaces the input service by a new one over the input devices as they are now (a played
    // demo's or the system's), as at start-up; the caller binds the actions again. False when
    // the new one does not start (there is then no input service).
    bool RecreateInput();
    // The loop's clocks start over: the tick reference at `tickReference` milliseconds (0 as at
    // start-up), the frame timer as before the first frame, no frame cap wait pending.
    void RestartLoopClock(double tickReference);

  protected:
    // Drawing steps of a loop pass, filled in by the 2D framework.
    // True when a frame can be drawn now (a page exists and can be written).
    virtual bool BeginFrame() { return false; }
    // FrameUpdate, Render and a requested screenshot.
    virtual void DrawFrame(float /*dt*/) {}
    // The console overlay over the drawn frame.
    virtual void DrawConsole() {}
    // Shows the frame: windowed, invalidates the client area so the paint message shows the page.
    virtual void PresentFrame();
    // F3 outside any other use: a screenshot at the next frame.
    virtual void RequestScreenshot() {}
    // The fixed-rate step of the application.
    virtual void Tick() {}
    // Called at the start of every loop pass, after a virtual clock has been advanced by its step
    // (automation runs put their scripted input in here).
    virtual void OnPassStart() {}

    // One loop pass (messages, hot keys, tick catch-up, frame, present). False when the loop ends.
    bool LoopPass();
    // With a frame cap: sleeps until the next pass is due.
    void PaceFrame();
    // The tick interval in milliseconds: "frametime" / 1000.
    double TickInterval() const;
    // Milliseconds of the tick counter since lastTick, across the counter's wrap.
    double TickDue();
    void PollInput();
    void DeliverFrameworkEvents();

    // The window-class procedure (one per process) and the subclass-chain entry of WindowProc.
    static platform::LResult ClassProc(platform::WindowHandle window, uint32_t message,
                                       platform::WParam wParam, platform::LParam lParam);
    static platform::LResult WindowProcEntry(void* object, platform::WindowHandle window, uint32_t message,
                                             platform::WParam wParam, platform::LParam lParam);

    void* instance = nullptr;
    int cursor = 32512; // the arrow cursor
    int splashBitmapId = 0;
    std::string commandLine;
    std::string title = "Keystone";
    std::string lastCommand;
    std::string inputLine;
    uint8_t quitRequested = 0;
    uint8_t lockedFpsSet = 0;
    DebugService logger;
    LocalRegistry displaySettings;
    // "frametime" parsed once per change of displaySettings: the tick loop asks for it every tick.
    mutable uint64_t tickIntervalRevision = ~uint64_t{0};
    mutable double tickInterval = 0;
    WindowPlacement windowPlacement;
    Strata::Win32Window window;
    uint8_t inputCreated = 0;
    uint8_t soundInitialised = 0;
    uint8_t fullscreen = 0;
    bool startupFailed = false;
    uint8_t fixedRate = 1;
    uint32_t flags = 0;
    int mouseButtons = 0;
    int mouseX = 0;
    int mouseY = 0;
    int frameCount = 0;
    float fps = 0.0f;
    int iconId = 0;
    double lastRenderTime = 0.0;
    double secondsAccumulator = 0.0;
    double lastTick = 0.0;
    std::vector<std::string> switches;
    Strata::SubclassManager subclassManager;
    uint8_t active = 0;
    Strata::XBasicInput* input = nullptr;

    // The wParam of the last message the loop retrieved.
    platform::WParam lastMessageParam = 0;
    bool loopEnded = false;
    int frameCap = 0;
    double nextPassTime = 0.0; // when the next pass is due under a frame cap (HighResTimer seconds)
};

} // namespace Nuvo::Gamebase
