/*
 * Drives the program from start to exit: the window and its messages, the input and sound
 * services, the text console and the main loop. Run calls OnInit and then repeats LoopPass, which
 * pumps messages, checks hot keys, runs the fixed steps that are due and draws at most one frame.
 * Window messages enter through ClassProc, are queued as framework events and go through the
 * subclass chain to WindowProc. Input events are queued in the same way, and the queue is emptied
 * before a step or during a paused pass. The quitRequested flag, set by Quit or by the window's
 * end, stops the loop.
 */
#include "app/Keystone.h"

#include "framework/ContentWarning.h"
#include "framework/Environment.h"
#include "framework/EventQueue.h"
#include "framework/ProgramPath.h"
#include "framework/WADFileSystem.h"
#include "app/HighResTimer.h"
#include "input/CDXInput.h"
#include "input/CWinInput.h"
#include "input/XBasicInput.h"
#include "platform/Clock.h"
#include "platform/FrameWait.h"
#include "sound/XSound.h"

#include <algorithm>
#include <cmath>

namespace Nuvo::Gamebase {

using namespace platform;

namespace {

// The first Keystone built takes this place and holds it until its destructor. ClassProc depends
// on it, because a window procedure is handed no object of its own.
Keystone* g_instance = nullptr;

std::string& ProcessCommandLineStore() {
    static std::string line;
    return line;
}

// Something to hand out as the module instance handle.
char g_moduleAnchor;

// DirectInput keyboard numbers of the framework's hot keys.
constexpr int kKeyF11 = 0x57;
constexpr int kKeyF3 = 0x3D;
constexpr int kKeyEnter = 0x1C;
constexpr int kKeyPadEnter = 0x9C;

// The literals are split after \xFC because the b and e that follow are hex digits and would be
// read as part of the escape; \xF6 is followed by an s and needs no split. Two literals without a
// comma between them form one line.
const char* const kHelpLines[] = {
    "set",
    " -gesetzte Variablen anzeigen",
    "set [Variable] [Wert]",
    " -Variable setzen",
    "erase [Variable]",
    " -Variable l\xF6schen",
    "images",
    " -dumpt alle (\xFC"
    "ber den Frame) geladenen Bilder",
    "sounds",
    " -dumpt alle (\xFC"
    "ber den Frame) geladenen Sounds",
    "play [Nummer]",
    " -spielt Sound Nr. Nummer",
    "loop [Nummer]",
    " -loop Sound Nr. Nummer",
    "stop [Nummer]",
    " -spielt Sound Nr. Nummer, ohne Nummer werden alle Sounds gestoppt",
    "toggle",
    " -schaltet zwischen Windowed/Fullscreen um",
    "quit",
    " -beendet das Programm",
};

} // namespace

// ---- process-wide pieces ----

void Keystone::SetProcessCommandLine(const std::string& line) {
    ProcessCommandLineStore() = line;
}
std::string Keystone::ProcessCommandLine() {
    return ProcessCommandLineStore();
}

// Builds one line that SplitCommandLine can take apart again: the arguments game, my map and -f
// give game "my map" -f. Null entries are left out. An empty argument is written as "", which
// splitting then drops.
std::string Keystone::JoinArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (argv == nullptr || argv[i] == nullptr) continue;
        std::string arg = argv[i];
        if (!line.empty()) line += ' ';
        if (arg.empty() || arg.find(' ') != std::string::npos)
            line += '"' + arg + '"';
        else
            line += arg;
    }
    return line;
}

// Spaces separate tokens only outside quotes, and the quotes themselves are not kept: a"b c"d
// gives a, b c and d. Empty tokens are discarded, so runs of spaces and "" add nothing. A quote
// left open takes the rest of the line, spaces included, as one token.
std::vector<std::string> Keystone::SplitCommandLine(const std::string& line) {
    std::vector<std::string> tokens;
    std::string current;
    bool quoted = false;
    auto flush = [&]() {
        if (!current.empty()) tokens.push_back(current);
        current.clear();
    };
    for (char c : line) {
        if (c == '"') {
            // A quote ends whatever token runs and starts (or ends) a quoted one.
            flush();
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return tokens;
}

Keystone* Keystone::Instance() {
    return g_instance;
}

// ---- construction and destruction ----

Keystone::Keystone() {
    if (g_instance == nullptr) g_instance = this;
    Environment& env = Environment::Instance();
    env.SetService("GlobalQueue", &EventQueue::Instance());
    env.SetService("Logger", &logger);
    // Every message of the framework's window runs through this manager (the class procedure
    // dispatches here), so it is the one services such as the input service hook; the window
    // object's own manager never sees a message of this window.
    if (env.GetService("SubclassManager") == &window.GetSubclassManager())
        env.RemoveService("SubclassManager");
    env.SetService("SubclassManager", &subclassManager);
    quitRequested = lockedFpsSet = inputCreated = soundInitialised = fullscreen = active = 0;
    fixedRate = 1;
    flags = 0;
    displaySettings.SetInt("frametime", 50);
    displaySettings.SetInt("lockedfps", 60);
    displaySettings.SetInt("maxupdates", 20);
    frameCount = 0;
    fps = 0.0f;
    secondsAccumulator = 0.0;
    lastTick = 0.0;
    Print("Keystone V%d.%02d", kVersionMajor, kVersionMinor);
}

Keystone::~Keystone() {
    Environment& env = Environment::Instance();
    // The comparisons before each RemoveService leave alone a service that something else has
    // registered under the same name in the meantime.
    if (env.GetService("GlobalQueue") == &EventQueue::Instance()) env.RemoveService("GlobalQueue");
    if (input != nullptr) {
        input->TaskShutdown();
        if (env.GetService("Input") == input) env.RemoveService("Input");
        delete input;
        input = nullptr;
    }
    inputCreated = 0;
    GetWindow().UnregisterClass(kClassName);
    if (env.GetService("Logger") == &logger) env.RemoveService("Logger");
    if (env.GetService("SubclassManager") == &subclassManager ||
        env.GetService("SubclassManager") == &window.GetSubclassManager())
        env.RemoveService("SubclassManager");
    if (g_instance == this) g_instance = nullptr;
}

// ---- simple operations ----

void Keystone::Quit() {
    quitRequested = 1;
}
void Keystone::Pause() {
    flags |= KS_PAUSED;
}
void Keystone::Resume() {
    flags &= ~KS_PAUSED;
}
bool Keystone::ToggleFullscreen() {
    return true;
}
WindowHandle Keystone::GetWindowHandle() {
    return window.GetWindowHandle();
}
void* Keystone::GetInstance() {
    return instance;
}

// Opening the console pauses the fixed steps and closing it resumes them; the notice is sent
// before KS_PAUSED changes. That flag is a single bit, not a count, so closing the console also
// ends a pause that was set through Pause.
void Keystone::ToggleConsole() {
    flags ^= KS_CONSOLE_OPEN;
    const bool open = (flags & KS_CONSOLE_OPEN) != 0;
    KeystoneEvent event;
    event.type = KSE_CONSOLE_TOGGLED;
    event.p1 = open ? 1 : 0;
    Send(event);
    if (open)
        Pause();
    else
        Resume();
}

// Zero only clears the mark; the rate stored last stays in the settings.
void Keystone::SetLockedFps(int n) {
    if (n != 0) {
        displaySettings.SetInt("lockedfps", n);
        lockedFpsSet = 1;
    } else {
        lockedFpsSet = 0;
    }
}

std::string Keystone::MakePath(const std::string& name) const {
    // The leading :: selects the global function. Without it the member would call itself without
    // end.
    return ::MakePath(name);
}

int Keystone::LoadSound(const std::string& name, int soundFlags) {
    IO::FileStream stream = IO::CWADFileSystem::Instance().OpenFile(name);
    // Kept before the stream is closed, so that the warning can tell a missing file from a damaged
    // one. An id of 0 without a sound device is expected and gives no warning.
    const bool found = stream.IsOpen();
    Strata::XSound* sound = Strata::GetSoundService();
    int id = sound->LoadWave(stream, soundFlags != 0, 1);
    stream.Close();
    // A sound that could be loaded (a device is there) but was not: missing or damaged.
    if (id == 0 && sound->IsDeviceAvailable())
        ContentWarning("sound %s %s; it stays silent", name.c_str(), found ? "damaged" : "missing");
    return id;
}

// The text after the first character must equal the name exactly, case included: -f and /f match
// "f", while -full and a bare f do not.
bool Keystone::HasSwitch(const std::string& name) const {
    for (const std::string& token : switches) {
        if (token.size() < 1 || (token[0] != '-' && token[0] != '/')) continue;
        if (token.compare(1, std::string::npos, name) == 0) return true;
    }
    return false;
}

// Repackages the input event and queues it. LoopPass empties the queue before it polls input, so
// an event polled in one step is handed out at the start of the next.
bool Keystone::HandleEvent(const Strata::tInputEvent& event) {
    KeystoneEvent notice;
    notice.name = "keystone";
    notice.type = KSE_INPUT_NOTICE;
    notice.p1 = event.type;
    notice.p2 = event.value;
    notice.p3 = event.flags;
    Post(notice);
    return false;
}

// ---- Create ----

bool Keystone::Create(int width, int height, int /*depth*/, uint32_t createFlags) {
    Window& pw = GetWindow();
    // Hooked before the window is created, so that the creation messages can already reach
    // WindowProc.
    subclassManager.AddHandler("Keystone", this, &Keystone::WindowProcEntry);
    flags = createFlags;
    active = 0;
    fullscreen = 0;

    displaySettings.SetInt("resx", width);
    displaySettings.SetInt("resy", height);
    displaySettings.SetInt("windowed_resx", width);
    displaySettings.SetInt("windowed_resy", height);
    displaySettings.SetInt("frametime", 50);

    commandLine = ProcessCommandLine();
    switches = SplitCommandLine(commandLine);
    // The later tests win: -f or KS_START_FULLSCREEN asks for fullscreen, and -w overrides both,
    // so "-f -w" starts in a window.
    if (HasSwitch("f")) fullscreen = 1;
    if (flags & KS_START_FULLSCREEN) fullscreen = 1;
    if (HasSwitch("w")) fullscreen = 0;
    displaySettings.SetInt("fs_resx", width);
    displaySettings.SetInt("fs_resy", height);

    WindowHandle handle = window.GetWindowHandle();
    // A window that still exists is reused, and then the class, the window and the sound are left
    // as they are; only showing it and creating missing input remain.
    if (handle == nullptr || !pw.IsWindow(handle)) {
        WindowClass wc;
        wc.name = kClassName;
        wc.proc = &Keystone::ClassProc;
        wc.iconId = iconId;
        // A class left registered by an earlier run of this process is taken over.
        pw.UnregisterClass(kClassName);
        if (!pw.RegisterClass(wc)) return false;

        const int resx = displaySettings.GetInt("resx");
        const int resy = displaySettings.GetInt("resy");
        // Fullscreen creates the window at the bare resolution and works out in advance the outer
        // size and centred position of the windowed form. For example, 640 wide with a 3 pixel
        // dialog frame gives 646; on a screen 1024 wide the left edge is (1024 - 646) / 2 = 189
        // and the right edge 835.
        if (fullscreen) {
            handle = pw.CreateWindow(kClassName, title, 0, 0, 0, 0, resx, resy);
            int outerW = resx, outerH = resy;
            if (flags & KS_CAPTION_FRAME) {
                if (flags & KS_RESIZABLE_FRAME) {
                    outerW += 2 * pw.GetSystemMetric(SM_CXFRAME);
                    outerH += 2 * pw.GetSystemMetric(SM_CYFRAME);
                } else {
                    outerW += 2 * pw.GetSystemMetric(SM_CXDLGFRAME);
                    outerH += 2 * pw.GetSystemMetric(SM_CYDLGFRAME);
                }
                outerH += pw.GetSystemMetric(SM_CYCAPTION);
            } else if (flags & KS_RESIZABLE_FRAME) {
                outerW += 2 * pw.GetSystemMetric(SM_CXFRAME);
                outerH += 2 * pw.GetSystemMetric(SM_CYFRAME);
            }
            displaySettings.SetInt("windowed_resx", outerW);
            displaySettings.SetInt("windowed_resy", outerH);
            windowPlacement.length = 44;
            windowPlacement.showCommand = SW_SHOW;
            const int left = (pw.GetSystemMetric(SM_CXSCREEN) - outerW) / 2;
            const int top = (pw.GetSystemMetric(SM_CYSCREEN) - outerH) / 2;
            windowPlacement.normalPosition = Rect{left, top, left + outerW, top + outerH};
        } else {
            uint32_t style;
            if ((flags & KS_CAPTION_FRAME) && (flags & KS_RESIZABLE_FRAME))
                style = 0x80CF0000;
            else if (flags & KS_CAPTION_FRAME)
                style = 0x80CA0000;
            else if (flags & KS_RESIZABLE_FRAME)
                style = 0x80070000;
            else
                style = 0x80000000;
            // Grows the requested size by the borders of the chosen style, so that width and
            // height describe the client area and not the outer window.
            Rect r = pw.AdjustWindowRect(Rect{0, 0, width, height}, style, WS_EX_CLIENTEDGE);
            handle = pw.CreateWindow(kClassName, title, style, WS_EX_CLIENTEDGE, 0, 0, r.Width(), r.Height());
        }
        if (handle == nullptr) return false;
        window.SetWindowHandle(handle);

        if (!soundInitialised) {
            Strata::XSound* sound = Strata::GetSoundService();
            // A failed Initialize ends Create, whereas a missing device is only logged and the
            // program runs on without sound.
            if (!sound->Initialize(&Environment::Instance(), 16)) {
                Print("Sound initialization failed.");
                return false;
            }
            if (sound->IsDeviceAvailable())
                Print("Sound initialized.");
            else
                Print("No sound available.");
            soundInitialised = 1;
        }
    }

    pw.ShowWindow(handle, SW_SHOW);

    if (!inputCreated && !RecreateInput()) return false;

    // The loading splash (no splash bitmaps exist on this platform).
    pw.DrawSplashText(handle, "loading...");
    pw.UpdateWindow(handle);

    lastRenderTime = HighResTimer::Instance().AbsoluteTime();
    return true;
}

// Replaces the input object. The old one leaves the Environment before it is deleted, so that
// nobody can look up a dead pointer. On failure input stays null and inputCreated 0, which is why
// the loop tests input before each use.
bool Keystone::RecreateInput() {
    Environment& env = Environment::Instance();
    if (input != nullptr) {
        if (env.GetService("Input") == input) env.RemoveService("Input");
        input->TaskShutdown();
        delete input;
        input = nullptr;
    }
    inputCreated = 0;
    Strata::XBasicInput* created = nullptr;
    if (flags & KS_MESSAGE_INPUT)
        created = new Strata::CWinInput;
    else
        created = new Strata::CDXInput;
    if (!created->Initialize(&env)) {
        delete created;
        return false;
    }
    // Stored and registered only after Initialize succeeded; until then the object belongs to this
    // function, which deletes it on failure.
    input = created;
    env.SetService("Input", input);
    input->SetTaskValue(1000);
    // Keystone listens to two kinds of event, so the cast names the listener base meant here.
    input->AddListener(static_cast<EventListener<Strata::tInputEvent>*>(this));
    inputCreated = 1;
    return true;
}

// Resets the three clocks of the loop together: the tick reference, the frame time and the pacing.
// Called after a long pause such as loading, it keeps that time out of the steps and out of the
// next dt.
void Keystone::RestartLoopClock(double tickReference) {
    lastTick = tickReference;
    HighResTimer::Instance().Restart();
    nextPassTime = 0.0;
}

// ---- window procedures ----

LResult Keystone::ClassProc(WindowHandle w, uint32_t message, WParam wParam, LParam lParam) {
    Keystone* k = g_instance;
    // Messages can arrive when no Keystone exists, before its construction or after its
    // destruction; they get the default handling.
    if (k == nullptr) return GetWindow().DefWindowProc(w, message, wParam, lParam);
    KeystoneEvent event;
    event.name = "keystone";
    event.type = KSE_WINDOW_MESSAGE;
    event.p1 = static_cast<int32_t>(message);
    // The event fields hold 32 bits, so wider parameters lose their upper part in the queued copy.
    // Dispatch below passes them on in full.
    event.p2 = static_cast<int32_t>(wParam);
    event.p3 = static_cast<int32_t>(lParam);
    // The queued copy reaches the listeners later, whereas Dispatch handles the message at once
    // and supplies the result.
    k->Post(event);
    return k->subclassManager.Dispatch(w, message, wParam, lParam);
}

LResult Keystone::WindowProcEntry(void* object, WindowHandle w, uint32_t message, WParam wParam,
                                  LParam lParam) {
    // The handler table calls a plain function with the object registered in Create; this turns
    // that pointer back into the Keystone.
    return static_cast<Keystone*>(object)->WindowProc(w, message, wParam, lParam);
}

LResult Keystone::WindowProc(WindowHandle w, uint32_t message, WParam wParam, LParam lParam) {
    Window& pw = GetWindow();
    switch (message) {
    case WM_CREATE: {
        // Centres the window by its client size: on a screen 1024 wide, a client width of 640
        // gives x = 192. SWP_NOSIZE makes the two zero sizes have no effect.
        Rect client = pw.GetClientRect(w);
        int x = (pw.GetSystemMetric(SM_CXSCREEN) - client.Width()) / 2;
        int y = (pw.GetSystemMetric(SM_CYSCREEN) - client.Height()) / 2;
        pw.SetWindowPos(w, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        break;
    }
    case WM_DESTROY:
        // Run calls OnExit again after its loop, so OnExit has to bear a second call.
        OnExit();
        pw.PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
        active = wParam != 0 ? 1 : 0;
        break;
    case WM_SETCURSOR:
        if ((lParam & 0xFFFF) == HTCLIENT) {
            if ((flags & KS_HIDE_CURSOR) && active)
                pw.SetCursorVisible(w, false);
            else
                pw.SetCursorVisible(w, true);
            // Returning 1 without CallNext keeps the default handling from setting the cursor
            // again. Outside the client area the message goes on, so that borders keep their own
            // cursors.
            return 1;
        }
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased, so that it is not painted over between two frames.
        return 1;
    case WM_NCDESTROY:
        // Once the window is gone the loop has to end, whichever way the window was closed.
        quitRequested = 1;
        break;
    case WM_KEYDOWN:
        // Recalls the last executed line in place of whatever has been typed.
        if ((flags & KS_CONSOLE_OPEN) && wParam == VK_F3) inputLine = lastCommand;
        break;
    case WM_CHAR:
        if (flags & KS_CONSOLE_OPEN) {
            const uint32_t code = static_cast<uint32_t>(wParam);
            // Characters from 32 up are appended as one byte until the limit is reached, and
            // further ones are ignored; 8 is backspace and 13 is Enter. Other control codes and
            // Enter on an empty line do nothing.
            if (code >= 32) {
                if (inputLine.size() < kInputLineLimit) inputLine += static_cast<char>(code & 0xFF);
            } else if (code == 8) {
                if (!inputLine.empty()) inputLine.pop_back();
            } else if (code == 13 && !inputLine.empty()) {
                // Works on a copy, because the command may change inputLine while it runs.
                const std::string line = inputLine;
                Print(">%s", line.c_str());
                Execute(line);
                lastCommand = line;
                inputLine.clear();
            }
        }
        break;
    default:
        if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
            // The low 16 bits hold x and the next 16 hold y: lParam 0x00640032 gives x = 50 and y
            // = 100.
            mouseX = static_cast<int>(lParam & 0xFFFF);
            mouseY = static_cast<int>((lParam >> 16) & 0xFFFF);
            mouseButtons = static_cast<int>(wParam);
        }
        break;
    }
    // Whatever left the switch by break goes on to the next handler in the chain; only the
    // branches that return 1 end here.
    return subclassManager.CallNext(w, message, wParam, lParam);
}

// ---- console ----

void Keystone::HandleCommand(const std::vector<Token>& tokens, const std::string& line) {
    // name and integer return the token at a position only when it exists and has the right type,
    // else null. The branches below rely on this: a missing or mistyped argument makes the command
    // do nothing.
    auto name = [&](size_t i) -> const Token* {
        return tokens.size() > i && tokens[i].type == TOKEN_WORD ? &tokens[i] : nullptr;
    };
    auto integer = [&](size_t i) -> const Token* {
        return tokens.size() > i && tokens[i].type == TOKEN_INTEGER ? &tokens[i] : nullptr;
    };

    if (!tokens.empty() && tokens[0].type == TOKEN_ERROR) {
        Print("Syntax error.");
        return;
    }
    const int keyword = !tokens.empty() && tokens[0].type == TOKEN_KEYWORD ? tokens[0].keyword : 0;
    Strata::XSound* sound = nullptr;
    // Only these four commands fetch the sound service. A new branch that uses sound must be added
    // to this test, or it would meet a null pointer.
    if (keyword == keySound || keyword == keyPlay || keyword == keyLoop || keyword == keyStop)
        sound = Strata::GetSoundService();

    // A line that does not start with a keyword, an empty one included, is queued as a console
    // command for the listeners, so the application can add commands of its own.
    if (keyword == 0) {
        KeystoneEvent event;
        event.name = line;
        event.type = KSE_CONSOLE_COMMAND;
        Post(event);
    } else if (keyword == keySet) {
        // The number of tokens decides: "set" lists everything, "set x" prints x, and "set x 5"
        // stores the text 5. Tokens after the value are ignored.
        if (tokens.size() == 1) {
            for (const auto& [key, value] : values)
                Print("%s = %s", key.c_str(), value.c_str());
        } else if (const Token* n = name(1)) {
            if (tokens.size() == 2) {
                Print("%s=%s", n->text.c_str(), GetString(n->text).c_str());
            } else if (tokens[2].type != TOKEN_ERROR) {
                SetString(n->text, tokens[2].text);
            }
        }
    } else if (keyword == keyInc || keyword == keyDec) {
        // Reads the value as an integer and stores it changed by one, so 3 becomes 4 with keyInc
        // and 2 with keyDec.
        if (const Token* n = name(1)) SetInt(n->text, GetInt(n->text) + (keyword == keyInc ? 1 : -1));
    } else if (keyword == keyErase) {
        if (const Token* n = name(1)) {
            Remove(n->text);
            Print("%s removed.", n->text.c_str());
        }
    } else if (keyword == keyHelp) {
        for (const char* text : kHelpLines)
            Print("%s", text);
    } else if (keyword == keyInfo) {
        Print("Info available on IMAGES, SOUND.");
    } else if (keyword == keySound) {
        Print("%d sounds loaded", sound->GetSoundCount());
    } else if (keyword == keyToggle) {
        ToggleFullscreen();
    } else if (keyword == keyPlay || keyword == keyLoop) {
        if (const Token* n = integer(1)) sound->PlayChannel(n->value, -1, 0, 100, 0, 0, keyword == keyLoop);
    } else if (keyword == keyStop) {
        if (tokens.size() == 1)
            sound->StopAll();
        else if (const Token* n = integer(1))
            sound->StopSound(n->value);
    } else if (keyword == keyQuit) {
        // Posts WM_CLOSE instead of setting quitRequested, so that the window closes in the normal
        // way and its last message ends the loop. Without a window the command has no effect.
        if (GetWindowHandle() != nullptr) GetWindow().PostMessage(GetWindowHandle(), WM_CLOSE, 0, 0);
    } else {
        // A keyword of a derived console that reached this command set.
        KeystoneEvent event;
        event.name = line;
        event.type = KSE_CONSOLE_COMMAND;
        Post(event);
    }
}

// ---- the main loop ----

double Keystone::TickInterval() const {
    // The setting is looked up again only when the revision differs from the remembered one, since
    // the tick loop asks for the interval before and after every step.
    if (tickIntervalRevision != displaySettings.Revision()) {
        tickInterval = displaySettings.GetInt("frametime") / 1000.0;
        tickIntervalRevision = displaySettings.Revision();
    }
    return tickInterval;
}

double Keystone::TickDue() {
    double due = static_cast<double>(TickCount()) - lastTick;
    // The millisecond counter wraps every 2^32 ms (about 49.7 days): a difference far below zero
    // means it wrapped since the reference, which moves along so that the tick goes on.
    if (due < -2147483648.0) {
        // With lastTick 4294967000 and a counter that has wrapped to 200, due is -4294966800. The
        // correction makes it 496 and lastTick -296, so the next call again gets 200 + 296 = 496.
        lastTick -= 4294967296.0;
        due += 4294967296.0;
    }
    return due;
}

void Keystone::PollInput() {
    if (input != nullptr) input->TaskRun();
}

void Keystone::DeliverFrameworkEvents() {
    DeliverQueued();
}

void Keystone::PresentFrame() {
    WindowHandle handle = GetWindowHandle();
    // The window is only marked for repainting here, without erasing its background; a window
    // already destroyed is skipped.
    if (handle != nullptr && GetWindow().IsWindow(handle)) GetWindow().Invalidate(handle, false);
}

int Keystone::Run() {
    // Clears what an earlier run left behind. This also deletes an input object made before Run,
    // so input for the loop has to be created in OnInit.
    Shutdown();
    instance = &g_moduleAnchor;
    AddListener(static_cast<EventListener<KeystoneEvent>*>(this));
    lastMessageParam = 0;
    loopEnded = false;

    startupFailed = false;
    if (!OnInit()) {
        // Tells a failed start from a normal exit whose code happens to be 1.
        startupFailed = true;
        Shutdown();
        return 1;
    }
    // The flag is tested first, so a Quit during OnInit leads straight to the exit without a
    // single pass.
    while (!quitRequested && LoopPass()) {
        PaceFrame();
        platform::WaitForNextFrame();
    }
    OnExit();
    Shutdown();
    // The result is the wParam of the last message read; for a quit message that is its exit code,
    // 0 when it was posted by WM_DESTROY.
    return static_cast<int>(lastMessageParam);
}

bool Keystone::LoopPass() {
    Window& pw = GetWindow();
    // A virtual clock is moved on before any other work of the pass, so that the whole pass sees
    // the new time.
    if (IsVirtualClock()) AdvanceVirtual();
    OnPassStart();

    // Messages.
    Message msg;
    if (active) {
        // The peek leaves the message in the queue and only tells that one is there, so the
        // GetMessage after it does not block.
        while (pw.PeekMessage(msg, false)) {
            const bool more = pw.GetMessage(msg);
            lastMessageParam = msg.wParam;
            if (!more) break; // the quit message only ends this pumping
            pw.TranslateMessage(msg);
            pw.DispatchMessage(msg);
        }
    } else {
        // Inactive: wait for the next message; no tick and no frame until the window is active.
        const bool more = pw.GetMessage(msg);
        lastMessageParam = msg.wParam;
        // While inactive, a quit message ends the whole loop. While active it only stops the
        // pumping, and quitRequested decides whether the loop goes on.
        if (!more) return false;
        pw.TranslateMessage(msg);
        pw.DispatchMessage(msg);
        return true;
    }

    // Hot keys, once per press.
    if (input != nullptr) {
        if (input->ReleasedKeyPressed(kKeyF11)) ToggleConsole();
        if (input->ReleasedKeyPressed(kKeyF3)) RequestScreenshot();
        // Alt is tested first, so that Enter alone stays for the application.
        if (input->AltPressed() &&
            (input->ReleasedKeyPressed(kKeyEnter) || input->ReleasedKeyPressed(kKeyPadEnter)))
            ToggleFullscreen();
    }

    // Updates.
    if (quitRequested || (flags & KS_PAUSED)) {
        // A paused pass still hands out events and polls input, because the key that closes the
        // console must get through. lastTick stands still meanwhile; after the pause the limit on
        // updates cuts off the backlog.
        DeliverFrameworkEvents();
        PollInput();
        if (quitRequested) return false;
    } else {
        const int maxUpdates = displaySettings.GetInt("maxupdates");
        int count = 0;
        while (TickDue() > TickInterval()) {
            // With the default of 20, at most 20 steps run in one pass. If another is still due,
            // lastTick jumps to the present and the backlog is dropped, so that a slow machine
            // still gets to draw.
            if (++count > maxUpdates) {
                lastTick = TickCount();
                break;
            }
            // Both queues are emptied and input is polled before Tick, so that a step sees fresh
            // input and a state change requested in one step is carried out before the next.
            DeliverFrameworkEvents();
            EventQueue::Instance().Dispatch();
            PollInput();
            Tick();
            lastTick += TickInterval();
            if (quitRequested) break;
        }
        if (quitRequested) {
            Shutdown();
            WindowHandle handle = GetWindowHandle();
            if (handle != nullptr) pw.PostMessage(handle, WM_CLOSE, 0, 0);
            return false;
        }
    }

    // Frame.
    const float dt = static_cast<float>(std::min(10.0, HighResTimer::Instance().ElapsedTime()));
    // The window can lose activation through a message pumped in this same pass, so active is
    // tested again. dt has already been taken, so the time of a skipped frame is not added to the
    // next one.
    if (BeginFrame() && active) {
        lastRenderTime = HighResTimer::Instance().AbsoluteTime();
        DrawFrame(dt);
        frameCount += 1;
        const double accumulated = secondsAccumulator + dt;
        // The frame count becomes fps whenever the sum passes a whole second: 3.98 + 0.03 = 4.01
        // moves the floor from 3 to 4. The frame that crosses it is still counted.
        if (std::floor(accumulated) > std::floor(secondsAccumulator)) {
            fps = static_cast<float>(frameCount);
            frameCount = 0;
        }
        secondsAccumulator = accumulated;
        if (flags & KS_CONSOLE_OPEN) DrawConsole();
    }

    // Present, whether or not a frame was drawn.
    PresentFrame();
    if (input != nullptr) input->EndPass();
    return true;
}

void Keystone::PaceFrame() {
    // A cap of zero or less means no limit, and a virtual clock is not slowed down by real
    // sleeping.
    if (frameCap <= 0 || IsVirtualClock()) return;
    const double step = 1.0 / frameCap;
    const double now = HighResTimer::Instance().AbsoluteTime();
    // Due times follow each other by whole steps, so whole-millisecond sleeps still keep the rate;
    // a pass that ran more than a step late starts the count afresh instead of hurrying after it.
    if (nextPassTime <= 0.0 || now - nextPassTime > step) nextPassTime = now;
    nextPassTime += step;
    const double wait = nextPassTime - now;
    // At a cap of 60 with the last due time at 5.000 and now at 5.004, the next is 5.0167, and the
    // wait of 12.7 ms becomes a sleep of 12. The lost fraction does not add up, because the
    // following due time is counted from 5.0167.
    if (wait >= 0.001) SleepMs(static_cast<uint32_t>(wait * 1000.0));
}

// ---- shutdown and defaults ----

bool Keystone::Shutdown() {
    // Run can come through here several times. The null test makes a repeat harmless, and the
    // service is withdrawn before its object is deleted. The window and the sound service are not
    // touched.
    if (input != nullptr) {
        Environment& env = Environment::Instance();
        if (env.GetService("Input") == input) env.RemoveService("Input");
        input->TaskShutdown();
        delete input;
        input = nullptr;
    }
    inputCreated = 0;
    GetWindow().UnregisterClass(kClassName);
    return true;
}

// Resets values only and releases nothing: an existing input object stays in input until
// RecreateInput, Shutdown or the destructor deletes it. The three settings repeat those of the
// constructor and have to be changed together with them.
void Keystone::ResetDefaults() {
    active = soundInitialised = fullscreen = inputCreated = lockedFpsSet = 0;
    instance = nullptr;
    flags = 0;
    fixedRate = 1;
    displaySettings.SetInt("frametime", 50);
    displaySettings.SetInt("lockedfps", 60);
    displaySettings.SetInt("maxupdates", 20);
    lastTick = 0.0;
}

} // namespace Nuvo::Gamebase
