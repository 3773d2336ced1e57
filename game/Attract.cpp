#include "game/Attract.h"

#include "app/Keystone.h"
#include "framework/Debug.h"
#include "framework/EventQueue.h"
#include "framework/ProgramPath.h"
#include "game/DemoSession.h"
#include "game/GSGame.h"
#include "game/GSMenu.h"
#include "game/GSScores.h"
#include "game/HighScores.h"
#include "game/Level.h"
#include "game/Vantor.h"
#include "input/XBasicInput.h"
#include "platform/Clock.h"
#include "platform/InputJournal.h"
#include "platform/Random.h"
#include "platform/UserPresses.h"
#include "platform/WinDefs.h"

#include <string>
#include <vector>

namespace Vantor::Attract {

namespace {

// What the program was before a demo took over, to be put back afterwards.
struct Saved {
    std::vector<int> keyCodes;
    bool virtualClock = false;
    double virtualStep = 0.0;
    double virtualTime = 0.0;
    int startLevel = 1;
    bool useWallClock = true;
    bool scoresDetached = false;
    int windowWidth = 0, windowHeight = 0;
};

struct Cycle {
    bool active = false;
    bool startPending = false;
    bool demoRunning = false;
    bool returned = false; // the title was entered from here
    bool quitAsked = false; // the demo's run asked to end the program
    bool titleAsked = false; // input on the table: back to the title at the next pass
    bool checkRun = false;   // one demo from the editor's check, then back to `back`
    std::string back;
    int playedLevel = 0;     // the level whose file the check run reads
    bool returnedFromCheck = false;
    int next = 0;          // the next demo to try, 0 to 3
    Demo demo;
    uint64_t passes = 0;
    uint64_t pressesAtStart = 0;
    Saved saved;
};

Cycle& C() {
    static Cycle cycle;
    return cycle;
}

std::string DemoPath(int index) {
    return MakePath("data\\demos\\level" + std::to_string(index + 1) + ".demo");
}

// The passes of a demo to play here: up to the one in which its window was closed (the end of
// a recorded run, which must not end this program).
uint64_t PassesToPlay(const Demo& demo) {
    const auto& passes = demo.journal.passes;
    for (size_t i = 0; i < passes.size(); ++i)
        for (const platform::journal::Event& e : passes[i].events)
            if (e.kind == platform::journal::Event::Queue &&
                (e.message == platform::WM_CLOSE || e.message == platform::WM_QUIT || e.message == platform::WM_DESTROY))
                return i;
    return passes.size();
}

// The demo `path` if it can be played here; why not in `why`. With `onlyLevel` only that level's
// file is compared (a check run ends where the next level is loaded, which its search did not
// have).
bool LoadPlayable(const std::string& path, Demo& demo, std::string& why, int onlyLevel = 0) {
    if (!ReadDemo(path, demo, why)) return false;
    if (demo.trace.find(" state=GSEdit\n") != std::string::npos) {
        why = "it opens the editor";
        return false;
    }
    const std::vector<std::string> used =
        onlyLevel > 0 ? std::vector<std::string>{"data/level" + std::to_string(onlyLevel) + ".dat"}
                      : UsedLevels(demo.trace);
    why = CompareLevels(demo.levels, CurrentLevels(), used);
    if (!why.empty()) return false;
    if (PassesToPlay(demo) < 2) {
        why = "it holds no play";
        return false;
    }
    return true;
}

// No demo or table of the cycle may act on what follows: its state changes still queued go.
void DropStateChanges() {
    Nuvo::EventQueue& queue = Nuvo::EventQueue::Instance();
    for (const char* name : {"App.ChangeState", "App.PushState", "App.PopState"})
        queue.Drop(name);
}

void Restore(CVantor& app) {
    Cycle& c = C();
    Saved& s = c.saved;
    const double played = platform::VirtualTime();
    platform::journal::Stop();
    if (s.virtualClock) {
        platform::SetVirtualStep(s.virtualStep);
        platform::SetVirtualTime(s.virtualTime + played);
    } else {
        platform::UseRealClock();
    }
    if (!app.RestoreInput(s.keyCodes)) Warning("Attract: the input service did not start again");
    CGSGame::startLevel = s.startLevel;
    app.useWallClock = s.useWallClock;
    // A run the demo ended is not the player's.
    FinishedRun() = tFinishedRun{};
    MarkedRow() = -1;
    SetHighScoresDetached(s.scoresDetached);
    const Nuvo::LocalRegistry& display = app.DisplaySettings();
    if (display.GetInt("windowed_resx") != s.windowWidth || display.GetInt("windowed_resy") != s.windowHeight)
        app.SetWindowSize(s.windowWidth, s.windowHeight);
    app.RestartLoopClock(static_cast<double>(platform::TickCount()));
    app.RestartFrameClock();
    c.demoRunning = false;
}

// The demo in the cycle takes the program over; false when its input could not start.
bool TakeOver(CVantor& app) {
    Cycle& c = C();
    Saved& s = c.saved;
    s.keyCodes = app.BoundKeyCodes();
    s.virtualClock = platform::IsVirtualClock();
    s.virtualStep = platform::VirtualStep();
    s.virtualTime = platform::VirtualTime();
    s.startLevel = CGSGame::startLevel;
    s.useWallClock = app.useWallClock;
    s.scoresDetached = HighScoresDetached();
    s.windowWidth = app.DisplaySettings().GetInt("windowed_resx");
    s.windowHeight = app.DisplaySettings().GetInt("windowed_resy");
    SetHighScoresDetached(true);
    DropStateChanges();

    // As a played demo's run starts: its journal, a new input service over it, its seed,
    // start level and bindings, the clocks from zero and the title as the only state.
    platform::journal::StartPlayback(c.demo.journal, !s.virtualClock);
    if (!app.StartDemoInput(c.demo.bindings)) {
        Warning("Attract: the input service did not start over the demo");
        c.demoRunning = true;
        Restore(app);
        return false;
    }
    platform::SeedRandom(c.demo.seed);
    CGSGame::startLevel = static_cast<int>(c.demo.level);
    app.useWallClock = true;
    app.RestartLoopClock(0.0);
    app.RestartFrameClock();
    app.ReplaceStates(new CGSMenu);
    c.passes = PassesToPlay(c.demo);
    c.pressesAtStart = platform::UserPressCount();
    c.quitAsked = false;
    c.demoRunning = true;
    return true;
}

// Starts the next demo that can be played; false when none can.
bool StartDemo(CVantor& app) {
    Cycle& c = C();
    for (int tries = 0; tries < kDemoCount; ++tries) {
        const int index = c.next;
        c.next = (c.next + 1) % kDemoCount;
        std::string why;
        if (!LoadPlayable(DemoPath(index), c.demo, why)) {
            DebugOutput("Attract: %s left out: %s", DemoPath(index).c_str(), why.c_str());
            continue;
        }
        return TakeOver(app);
    }
    return false;
}

// The check run is over: the level files are the program's own again and `back` follows.
void EndCheckRun(CVantor& app) {
    Cycle& c = C();
    c.active = false;
    c.startPending = false;
    c.checkRun = false;
    c.returnedFromCheck = true;
    CLevel::SetPlayedFile(c.playedLevel, "");
    DropStateChanges();
    Nuvo::Gamebase::IGameState* back = Nuvo::Gamebase::CloneFactory::Instance().Create(c.back);
    app.ReplaceStates(back != nullptr ? back : new CGSMenu);
}

void ToTitle(CVantor& app) {
    Cycle& c = C();
    c.active = false;
    c.startPending = false;
    c.titleAsked = false;
    c.returned = true;
    DropStateChanges();
    app.ReplaceStates(new CGSMenu);
}

void ToTable(CVantor& app) {
    DropStateChanges();
    app.ReplaceStates(new CGSScores);
}

} // namespace

bool Available() {
    return platform::journal::CurrentMode() == platform::journal::Mode::Off && !C().active;
}

bool Active() {
    return C().active;
}

bool PlayingDemo() {
    return C().demoRunning;
}

void Begin() {
    Cycle& c = C();
    if (!Available()) return;
    c.active = true;
    c.startPending = true;
    c.titleAsked = false;
    c.next = 0;
}

void UpdateTable(CVantor& app, float shown) {
    Cycle& c = C();
    if (!c.active || c.demoRunning) return;
    Strata::XBasicInput* in = app.GetInput();
    bool any = false;
    if (in != nullptr)
        for (int vkey = 1; vkey < in->VKeyCount(); ++vkey)
            if (in->ReleasedVKeyPressed(vkey)) any = true;
    if (any) {
        // The table is in its own update: the states change at the start of the next pass.
        c.titleAsked = true;
        return;
    }
    if (shown >= kTableSeconds) c.startPending = true;
}

void OnPassStart(CVantor& app) {
    Cycle& c = C();
    if (!c.active) return;
    if (c.demoRunning) {
        const bool pressed = platform::UserPressCount() != c.pressesAtStart;
        // The last recorded pass has run: the demo ends before the journal runs out.
        const bool over = platform::journal::PassIndex() + 1 >= c.passes || c.quitAsked;
        if (!pressed && !over) return;
        Restore(app);
        if (c.checkRun)
            EndCheckRun(app);
        else if (pressed)
            ToTitle(app);
        else
            ToTable(app);
        return;
    }
    if (c.titleAsked) {
        ToTitle(app);
        return;
    }
    if (!c.startPending) return;
    c.startPending = false;
    if (c.checkRun) {
        if (!TakeOver(app)) EndCheckRun(app);
        return;
    }
    if (!StartDemo(app)) ToTable(app);
}

bool PlayCheckRun(const std::string& path, int number, const std::string& levelFile, const std::string& back,
                  std::string& why) {
    Cycle& c = C();
    if (!Available()) {
        why = "not while a demo is recorded or played";
        return false;
    }
    CLevel::SetPlayedFile(number, levelFile);
    if (!LoadPlayable(path, c.demo, why, number)) {
        CLevel::SetPlayedFile(number, "");
        return false;
    }
    c.active = true;
    c.startPending = true;
    c.titleAsked = false;
    c.checkRun = true;
    c.back = back;
    c.playedLevel = number;
    return true;
}

bool PlayingCheckRun() {
    return C().checkRun;
}

bool TakeReturnedFromCheckRun() {
    const bool returned = C().returnedFromCheck;
    C().returnedFromCheck = false;
    return returned;
}

void DemoQuits() {
    C().quitAsked = true;
}

void Stop(CVantor& app) {
    Cycle& c = C();
    if (c.demoRunning) Restore(app);
    if (c.checkRun) CLevel::SetPlayedFile(c.playedLevel, "");
    c.checkRun = false;
    c.active = false;
    c.startPending = false;
    c.titleAsked = false;
}

bool TakeReturnedToTitle() {
    const bool returned = C().returned;
    C().returned = false;
    return returned;
}

} // namespace Vantor::Attract
