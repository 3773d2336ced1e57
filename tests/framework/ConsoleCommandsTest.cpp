/*
 * Drives the text console and command-line handling of Keystone through a small subclass and
 * compares what they leave behind. Console tests work on a bare object without Run: a line goes
 * into Execute and its answer is read back from the history. Lines the console does not know take
 * another path, as queued events that reach HandleEvent once a listener is added and DeliverQueued
 * is called. The tests that need a window call Run, after selecting the headless backend, a
 * virtual time step and a process command line, all of which outlive the app object.
 */
#include "app/Keystone.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessWindowControl.h"
#include "sound/XSound.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {

class ConsoleApp : public Keystone {
  public:
    bool OnInit() override { return Create(160, 100, 16, createFlags); }
    void OnExit() override {}
    // Stores a copy, so a test can still read the event after its delivery has ended.
    bool HandleEvent(const KeystoneEvent& event) override {
        events.push_back(event);
        return false;
    }
    // Asks to quit on the first pass, so Run comes back by itself. The hook goes first, to look at
    // the app before it is told to stop.
    void OnPassStart() override {
        if (onPass) onPass(*this);
        Quit();
    }
    // Lines printed by one command.
    std::vector<std::string> Reply(const std::string& line) {
        // Clearing first drops the version line and earlier replies, so the result holds this
        // command's lines alone.
        ClearHistory();
        Execute(line);
        return {History().begin(), History().end()};
    }
    // Read by OnInit, so a test must set it before calling Run.
    uint32_t createFlags = KS_CAPTION_FRAME;
    std::function<void(ConsoleApp&)> onPass;
    std::vector<KeystoneEvent> events;
};

using Lines = std::vector<std::string>;

} // namespace

TEST(KeystoneConsole, ConstructionPrintsTheVersionLine) {
    ConsoleApp app;
    ASSERT_EQ(app.History().size(), 1u);
    EXPECT_EQ(app.History().front(), "Keystone V1.01");
    EXPECT_EQ(app.DisplaySettings().GetInt("frametime"), 50);
    EXPECT_EQ(app.DisplaySettings().GetInt("lockedfps"), 60);
    EXPECT_EQ(app.DisplaySettings().GetInt("maxupdates"), 20);
    EXPECT_EQ(app.GetTitle(), "Keystone");
}

TEST(KeystoneConsole, HistoryKeepsTheLast49Lines) {
    ConsoleApp app;
    app.ClearHistory();
    for (int i = 0; i < 60; ++i)
        app.Print("line %d", i);
    ASSERT_EQ(app.History().size(), 49u);
    EXPECT_EQ(app.History().front(), "line 11");
    EXPECT_EQ(app.History().back(), "line 59");
    // A line longer than the print buffer is cut, never overflowing it.
    std::string big(5000, 'y');
    app.Print("%s", big.c_str());
    EXPECT_EQ(app.History().back().size(), Console::kPrintLimit);
}

// The rows share one app and build on each other, so their order matters. Asking for "nothing"
// does not create it, as the later plain "set" lists two names. A missing counter starts at 0: two
// "inc" give 2, one "dec" gives -1. Command words ignore case but variable names do not.
TEST(KeystoneConsole, EveryCommandReplies) {
    ConsoleApp app;
    // Taken from the service, so the "sound" row holds whatever number is loaded.
    const int sounds = Strata::GetSoundService()->GetSoundCount();
    struct Case {
        const char* line;
        Lines reply;
    } cases[] = {
        {"set speed 5", {}},
        {"set speed", {"speed=5"}},
        {"set nothing", {"nothing="}},
        {"set title \"two words\"", {}},
        {"set", {"speed = 5", "title = two words"}},
        {"set 5 x", {}},     // the name must be a plain word
        {"set sound 3", {}}, // a keyword is not a plain word
        {"inc counter", {}},
        {"inc counter", {}},
        {"dec other", {}},
        {"inc", {}},
        {"set counter", {"counter=2"}},
        {"set other", {"other=-1"}},
        {"erase speed", {"speed removed."}},
        {"erase", {}},
        {"set speed", {"speed="}},
        {"info", {"Info available on IMAGES, SOUND."}},
        {"sound", {std::to_string(sounds) + " sounds loaded"}},
        {"12abc", {"Syntax error."}},
        {"\"unterminated", {"Syntax error."}},
        {"play 99", {}},
        {"loop 99", {}},
        {"play x", {}},
        {"stop", {}},
        {"stop 3", {}},
        {"toggle", {}},
        {"quit", {}}, // no window: nothing to close
        {"SET Speed 7", {}},
        {"set Speed", {"Speed=7"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.Reply(c.line), c.reply) << c.line;
    EXPECT_EQ(app.GetInt("counter"), 2);
    // "Speed" was set again after the erase, but it is a different key.
    EXPECT_FALSE(app.HasKey("speed"));
}

// The help text is one byte per character. The literals with \xFC are split because a hex escape
// swallows all hex digits after it: the "be" of "ber" would become part of the number. \xF6 needs
// no split, as "s" is not a hex digit.
TEST(KeystoneConsole, HelpPrintsTheTwentyLinesAsBytes) {
    ConsoleApp app;
    Lines help = app.Reply("help");
    Lines expected = {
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
    // Must stop the test on a mismatch, since help[5] is indexed below.
    ASSERT_EQ(help.size(), 20u);
    EXPECT_EQ(help, expected);
    EXPECT_EQ(help[5], std::string(" -Variable l") + char(0xF6) + "schen");
}

TEST(KeystoneConsole, UnknownCommandsBecomeConsoleCommandEvents) {
    ConsoleApp app;
    EXPECT_TRUE(app.Reply("warp 3").empty());
    EXPECT_TRUE(app.Reply("").empty());
    app.DeliverQueued();
    ASSERT_EQ(app.events.size(), 0u); // not a listener of its own producer until Run
    // The first "warp 3" was dropped by the delivery without a listener, so exactly one event is
    // expected from here on. It carries the whole line, not just the first word.
    app.AddListener(static_cast<EventListener<KeystoneEvent>*>(&app));
    app.Execute("warp 3");
    app.DeliverQueued();
    ASSERT_EQ(app.events.size(), 1u);
    EXPECT_EQ(app.events[0].type, KSE_CONSOLE_COMMAND);
    EXPECT_EQ(app.events[0].name, "warp 3");
}

// There is no DeliverQueued here on purpose: the event must have arrived when ToggleConsole
// returns. p1 is 1 for opening and 0 for closing, and closing clears the pause flag too.
TEST(KeystoneConsole, ToggleDeliversItsEventAtOnceAndPauses) {
    ConsoleApp app;
    app.AddListener(static_cast<EventListener<KeystoneEvent>*>(&app));
    app.ToggleConsole();
    ASSERT_EQ(app.events.size(), 1u);
    EXPECT_EQ(app.events[0].type, KSE_CONSOLE_TOGGLED);
    EXPECT_EQ(app.events[0].p1, 1);
    EXPECT_EQ(app.events[0].name, "");
    EXPECT_TRUE(app.GetFlags() & KS_PAUSED);
    app.ToggleConsole();
    EXPECT_EQ(app.events.back().p1, 0);
    EXPECT_FALSE(app.GetFlags() & (KS_PAUSED | KS_CONSOLE_OPEN));
}

// A quote starts a new token even in the middle of a word, and an unclosed one runs to the end of
// the line. Empty quotes yield no token.
TEST(KeystoneCommandLine, SplitsTokensWithQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"vantor -w /f", {"vantor", "-w", "/f"}},
        {"  a   b  ", {"a", "b"}},
        {"\"C:/Program Files/vantor\" -f", {"C:/Program Files/vantor", "-f"}},
        {"x \"two words\" y", {"x", "two words", "y"}},
        {"\"\" a", {"a"}},
        {"open\"quote runs on", {"open", "quote runs on"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Keystone::SplitCommandLine(c.line), c.tokens) << c.line;

    const char* argv[] = {"/usr/bin/vantor", "two words", "-w"};
    // Quotes are put back around an argument with a space, so splitting the joined line gives the
    // same three arguments.
    EXPECT_EQ(Keystone::JoinArguments(3, argv), "/usr/bin/vantor \"two words\" -w");
}

// A switch counts only as a whole token with its "-" or "/". The window switch beats the
// full-screen one in either order, and without a switch KS_START_FULLSCREEN decides.
TEST(KeystoneCommandLine, SwitchesChooseFullScreenOrWindow) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetVirtualStep(0.01);
    struct Case {
        const char* line;
        uint32_t flags;
        bool fullscreen;
    } cases[] = {
        {"vantor", KS_CAPTION_FRAME, false},
        {"vantor -f", KS_CAPTION_FRAME, true},
        {"vantor /f", KS_CAPTION_FRAME, true},
        {"vantor -fx", KS_CAPTION_FRAME, false},
        {"vantor f", KS_CAPTION_FRAME, false},
        {"vantor -w /f", KS_CAPTION_FRAME, false},
        {"vantor /f -w", KS_CAPTION_FRAME, false},
        {"vantor", KS_CAPTION_FRAME | KS_START_FULLSCREEN, true},
        {"vantor /w", KS_CAPTION_FRAME | KS_START_FULLSCREEN, false},
        {"vantor \"-f \"", KS_CAPTION_FRAME, false}, // the token is "-f " with its space
    };
    for (const Case& c : cases) {
        Keystone::SetProcessCommandLine(c.line);
        ConsoleApp app;
        app.createFlags = c.flags;
        // Starts as the opposite of the expected value, so the row fails if the hook never runs.
        bool fullscreen = !c.fullscreen;
        app.onPass = [&](ConsoleApp& a) {
            fullscreen = a.IsFullscreen();
            EXPECT_EQ(a.GetCommandLine(), c.line);
        };
        app.Run();
        EXPECT_EQ(fullscreen, c.fullscreen) << c.line;
        // Removes a window that Run left behind, so the next row starts without old windows or
        // messages.
        if (platform::GetWindow().IsWindow(app.GetWindowHandle()))
            platform::GetWindow().DestroyWindow(app.GetWindowHandle());
        platform::headless::DiscardMessages();
    }
    Keystone::SetProcessCommandLine("");
}

TEST(KeystoneConsole, QuitClosesTheWindow) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetVirtualStep(0.01);
    Keystone::SetProcessCommandLine("vantor");
    class QuitApp : public ConsoleApp {
      public:
        // Replaces the base version, which would quit on pass one before the command could be
        // tried.
        void OnPassStart() override {
            if (++passes == 2) Execute("quit");
            // If the command did not end the loop, this stops it on pass 11, and the test fails
            // instead of hanging.
            if (passes > 10) Quit(); // guard
        }
        void OnExit() override { ++exits; }
        int passes = 0, exits = 0;
    } app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.passes, 2);
    // OnExit runs twice on this path, so an override has to cope with a second call.
    EXPECT_EQ(app.exits, 2);
    EXPECT_FALSE(platform::GetWindow().IsWindow(app.GetWindowHandle()));
}
