#include "framework/Environment.h"
#include "app/Keystone.h"
#include "input/XBasicInput.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindowControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {

// A small application on the headless backend: it counts what the loop does and lets a test act
// at the start of chosen passes.
class TestApp : public Keystone {
  public:
    bool OnInit() override {
        if (!Create(160, 100, 16, createFlags)) return false;
        if (frametime) displaySettings.SetInt("frametime", frametime);
        return initResult;
    }
    void OnExit() override { ++exits; }
    bool HandleEvent(const KeystoneEvent& event) override {
        events.push_back(event);
        return false;
    }
    void Tick() override {
        ++ticks;
        if (onTick) onTick(*this);
    }
    bool BeginFrame() override { return true; }
    void DrawFrame(float dt) override {
        dts.push_back(dt);
        if (onFrame) onFrame(*this);
    }
    void DrawConsole() override { ++consoleDraws; }
    void RequestScreenshot() override { ++screenshots; }
    bool ToggleFullscreen() override {
        ++toggles;
        return true;
    }
    void OnPassStart() override {
        ++passes;
        ticksPerPass.push_back(ticks);
        if (onPass) onPass(*this, passes);
        if (passes >= passLimit) Quit();
    }

    // Ticks run in pass n (1-based), from the counts taken at each pass start.
    int TicksInPass(int n) const {
        int before = ticksPerPass[n - 1];
        int after = n < static_cast<int>(ticksPerPass.size()) ? ticksPerPass[n] : ticks;
        return after - before;
    }
    int CountEvents(uint32_t type) const {
        int n = 0;
        for (auto& e : events)
            n += e.type == type;
        return n;
    }
    bool SawWindowMessage(uint32_t message) const {
        for (auto& e : events)
            if (e.type == KSE_WINDOW_MESSAGE && static_cast<uint32_t>(e.p1) == message) return true;
        return false;
    }

    double LastTick() const { return lastTick; }
    uint32_t createFlags = KS_CAPTION_FRAME;
    int frametime = 0;
    bool initResult = true;
    int passLimit = 1000;
    int exits = 0, ticks = 0, passes = 0, consoleDraws = 0, screenshots = 0, toggles = 0;
    std::vector<int> ticksPerPass;
    std::vector<float> dts;
    std::vector<KeystoneEvent> events;
    std::function<void(TestApp&)> onTick;
    std::function<void(TestApp&, int)> onPass;
    std::function<void(TestApp&)> onFrame;
};

class KeystoneLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SelectBackend(platform::Backend::Headless);
        platform::SetVirtualStep(0.01);
        platform::SetVirtualTime(5000.0); // a machine that has been up for a while
        platform::headless::DiscardMessages();
        platform::headless::ResetInput();
        Keystone::SetProcessCommandLine("vantor");
    }
    void TearDown() override {
        // A window left by a run that ended through Quit goes with the test.
        if (app.GetWindowHandle() && platform::GetWindow().IsWindow(app.GetWindowHandle()))
            platform::GetWindow().DestroyWindow(app.GetWindowHandle());
        platform::headless::DiscardMessages();
        platform::headless::DisconnectInputFromWindow();
    }
    TestApp app;
};

} // namespace

TEST_F(KeystoneLoop, FirstPassRunsMaxUpdatesTicksThenResetsTheReference) {
    app.frametime = 5000; // 5 ms per tick
    app.passLimit = 4;
    app.onPass = [](TestApp& a, int pass) {
        if (pass == 2) {
            EXPECT_DOUBLE_EQ(a.LastTick(), 5000010.0); // reset to "now" by pass 1
        }
    };
    EXPECT_EQ(app.Run(), 0);
    // Pass 1 finds the whole uptime due: 20 ticks, then the reference jumps to now. Later passes
    // catch up 10 ms at 5 ms per tick; a tick runs only while more than one interval is due, so
    // the second pass leaves 5 ms for the third.
    EXPECT_EQ(app.TicksInPass(1), 20);
    EXPECT_EQ(app.TicksInPass(2), 1);
    EXPECT_EQ(app.TicksInPass(3), 2);
    EXPECT_EQ(app.TicksInPass(4), 0); // Quit in this pass: no tick
    EXPECT_EQ(app.exits, 1);
}

TEST_F(KeystoneLoop, DefaultFrametimeRunsMaxUpdatesEveryPassAndHonoursTheSetting) {
    app.passLimit = 3;
    app.onPass = [](TestApp& a, int pass) {
        if (pass == 2) a.DisplaySettings().SetInt("maxupdates", 3);
    };
    app.Run();
    // 0.05 ms per tick: every pass in which the millisecond counter moved runs "maxupdates" ticks.
    EXPECT_EQ(app.TicksInPass(1), 20);
    EXPECT_EQ(app.TicksInPass(2), 3);
}

TEST_F(KeystoneLoop, QuitFromATickEndsTheLoopAndPostsAClose) {
    app.onTick = [](TestApp& a) { a.Quit(); };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.ticks, 1);
    EXPECT_EQ(app.passes, 1);
    EXPECT_TRUE(app.dts.empty()); // the pass ended before its frame
    EXPECT_EQ(app.exits, 1);
    // The close message is posted, not processed by the loop.
    platform::Message m;
    ASSERT_TRUE(platform::GetWindow().PeekMessage(m, false));
    EXPECT_EQ(m.message, platform::WM_CLOSE);
}

TEST_F(KeystoneLoop, ClosingTheWindowRunsExitTwiceAndEndsWithTheQuitCode) {
    app.onPass = [](TestApp&, int pass) {
        if (pass == 3) platform::headless::PostClose();
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.passes, 3);
    EXPECT_EQ(app.exits, 2); // from the destroy message and from the end of Run
    EXPECT_FALSE(platform::GetWindow().IsWindow(app.GetWindowHandle()));
    EXPECT_TRUE(app.IsQuitRequested());
}

TEST_F(KeystoneLoop, InitFailureReturnsOne) {
    app.initResult = false;
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(app.passes, 0);
}

TEST_F(KeystoneLoop, FrameStepCapsDtAndCountsFramesPerSecond) {
    app.passLimit = 250;
    app.onPass = [](TestApp&, int pass) {
        if (pass == 5) platform::SetVirtualTime(platform::VirtualTime() + 50.0);
    };
    app.Run();
    ASSERT_GE(app.dts.size(), 240u);
    EXPECT_NEAR(app.dts[2], 0.01f, 1e-6);
    EXPECT_FLOAT_EQ(app.dts[4], 10.0f); // 50 s passed: capped at 10
    // Each completed second counts the frames drawn in it: 100 at 10 ms.
    EXPECT_NEAR(app.GetFps(), 100.0f, 1.0f);
}

TEST_F(KeystoneLoop, InactiveWindowGetsNoTicksAndNoFrames) {
    app.passLimit = 12;
    int ticksAtDeactivate = 0;
    size_t framesAtDeactivate = 0;
    app.onPass = [&](TestApp& a, int pass) {
        if (pass == 3) {
            platform::headless::ActivateWindow(false);
            ticksAtDeactivate = a.ticks;
            framesAtDeactivate = a.dts.size();
        }
        if (pass == 8) {
            EXPECT_EQ(a.ticks, ticksAtDeactivate);
            EXPECT_EQ(a.dts.size(), framesAtDeactivate);
            platform::headless::ActivateWindow(true);
        }
    };
    app.Run();
    EXPECT_GT(app.ticks, ticksAtDeactivate);
    EXPECT_EQ(app.dts.size(), framesAtDeactivate + 4); // passes 8 to 11 (12 quits)
}

TEST_F(KeystoneLoop, WindowMessagesBecomeQueuedFrameworkEvents) {
    app.passLimit = 3;
    app.onPass = [](TestApp& a, int pass) {
        if (pass == 1) platform::GetWindow().PostMessage(a.GetWindowHandle(), platform::WM_USER + 5, 1, 2);
    };
    app.Run();
    EXPECT_TRUE(app.SawWindowMessage(platform::WM_CREATE));
    EXPECT_TRUE(app.SawWindowMessage(platform::WM_USER + 5));
    for (auto& e : app.events) {
        if (e.type == KSE_WINDOW_MESSAGE) {
            EXPECT_EQ(e.name, "keystone");
        }
    }
}

TEST_F(KeystoneLoop, HotKeysToggleTheConsoleAndRequestScreenshots) {
    app.passLimit = 12;
    app.onPass = [](TestApp&, int pass) {
        using platform::headless::SetKey;
        if (pass == 2) SetKey(0x57, true); // F11
        if (pass == 3) SetKey(0x57, false);
        if (pass == 4) SetKey(0x3D, true); // F3
        if (pass == 5) SetKey(0x3D, false);
        if (pass == 6) SetKey(0x1C, true); // Enter alone: left for the application
        if (pass == 7) SetKey(0x1C, false);
    };
    app.Run();
    EXPECT_TRUE(app.GetFlags() & KS_CONSOLE_OPEN);
    EXPECT_TRUE(app.GetFlags() & KS_PAUSED);
    EXPECT_EQ(app.screenshots, 1);
    ASSERT_EQ(app.CountEvents(KSE_CONSOLE_TOGGLED), 1);
    EXPECT_GT(app.consoleDraws, 0);
    EXPECT_TRUE(app.GetInput() == nullptr); // shut down at the end of Run
}

TEST_F(KeystoneLoop, AltEnterTogglesFullScreenAndEnterAloneStaysForTheApplication) {
    app.passLimit = 12;
    int enters = 0;
    app.onTick = [&](TestApp& a) {
        Strata::XBasicInput* in = a.GetInput();
        if (!in->AltPressed() && in->ReleasedKeyPressed(0x1C)) ++enters;
    };
    app.onPass = [](TestApp&, int pass) {
        using platform::headless::SetKey;
        if (pass == 2) SetKey(0x1C, true); // Enter alone
        if (pass == 3) SetKey(0x1C, false);
        if (pass == 4) SetKey(0xB8, true); // right Alt, then keypad Enter
        if (pass == 5) SetKey(0x9C, true);
        if (pass == 7) SetKey(0x9C, false);
        if (pass == 8) SetKey(0xB8, false);
    };
    app.Run();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(app.toggles, 1);
}

TEST_F(KeystoneLoop, ConsoleStopsTheTickButNotTheFrames) {
    app.passLimit = 10;
    int ticksAtOpen = 0;
    size_t framesAtOpen = 0;
    app.onPass = [&](TestApp& a, int pass) {
        if (pass == 3) {
            a.ToggleConsole();
            ticksAtOpen = a.ticks;
            framesAtOpen = a.dts.size();
        }
    };
    app.Run();
    EXPECT_EQ(app.ticks, ticksAtOpen);
    EXPECT_EQ(app.dts.size(), framesAtOpen + 7);
}

TEST_F(KeystoneLoop, ConsoleTypingEditingRecallAndExecution) {
    app.passLimit = 8;
    app.onPass = [](TestApp& a, int pass) {
        using namespace platform::headless;
        platform::Window& w = platform::GetWindow();
        if (pass == 1) a.ToggleConsole();
        if (pass == 2) {
            PostChar(8);  // backspace on an empty line
            PostChar(13); // enter on an empty line
            PostText("set colour blue");
            PostChar(13);
        }
        if (pass == 3) {
            EXPECT_EQ(a.InputLine(), "");
            EXPECT_EQ(a.LastCommand(), "set colour blue");
            EXPECT_EQ(a.GetString("colour"), "blue");
            EXPECT_EQ(a.History().back(), ">set colour blue");
            // F3 (key down) recalls the last command; backspace edits it.
            w.PostMessage(a.GetWindowHandle(), platform::WM_KEYDOWN, platform::VK_F3, 0);
            PostChar(8);
        }
        if (pass == 4) {
            EXPECT_EQ(a.InputLine(), "set colour blu");
            for (int i = 0; i < 20; ++i)
                PostChar(8);
            PostText(std::string(250, 'x'));
        }
        if (pass == 5) {
            EXPECT_EQ(a.InputLine().size(), 200u);
            for (int i = 0; i < 200; ++i)
                PostChar(8);
            PostText("frobnicate 1 2");
            PostChar(13);
        }
        if (pass == 6) a.ToggleConsole();
        if (pass == 7) {
            // Typing with the console closed goes nowhere.
            PostText("abc");
        }
    };
    app.Run();
    EXPECT_EQ(app.InputLine(), "");
    // The unknown command reached the application as a ConsoleCommand event with the whole line.
    bool found = false;
    for (auto& e : app.events) {
        if (e.type == KSE_CONSOLE_COMMAND) {
            EXPECT_EQ(e.name, "frobnicate 1 2");
            found = true;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(app.CountEvents(KSE_CONSOLE_TOGGLED), 2);
}

TEST_F(KeystoneLoop, MouseMessagesAreRemembered) {
    app.passLimit = 3;
    app.onPass = [](TestApp&, int pass) {
        if (pass == 1) {
            platform::headless::ConnectInputToWindow();
            platform::headless::SetMouse(30, 40);
            platform::headless::SetMouseButton(1, true);
        }
    };
    app.Run();
    EXPECT_EQ(app.MouseX(), 30);
    EXPECT_EQ(app.MouseY(), 40);
    EXPECT_EQ(app.MouseButtons() & platform::MK_RBUTTON, static_cast<int>(platform::MK_RBUTTON));
}

TEST_F(KeystoneLoop, HideCursorFlagHidesTheCursorOverTheActiveWindow) {
    app.createFlags = KS_CAPTION_FRAME | KS_HIDE_CURSOR;
    app.passLimit = 3;
    bool visible = true;
    app.onPass = [&](TestApp&, int pass) {
        if (pass == 1) {
            platform::headless::ConnectInputToWindow();
            platform::headless::SetMouse(5, 5);
        }
        if (pass == 3) visible = platform::headless::CursorVisible();
    };
    app.Run();
    EXPECT_FALSE(visible);
}

TEST_F(KeystoneLoop, CreateRegistersServicesAndCentresTheWindow) {
    app.passLimit = 1;
    app.onPass = [](TestApp& a, int) {
        Environment& env = GetEnvironment();
        EXPECT_NE(env.GetService("Input"), nullptr);
        EXPECT_NE(env.GetService("GlobalQueue"), nullptr);
        EXPECT_EQ(env.GetService("Logger") != nullptr, true);
        platform::Rect r = platform::GetWindow().GetWindowRect(a.GetWindowHandle());
        EXPECT_EQ(r.Width(), 160);
        EXPECT_EQ(r.Height(), 100);
        EXPECT_EQ(r.left, (platform::GetWindow().GetSystemMetric(platform::SM_CXSCREEN) - 160) / 2);
        EXPECT_EQ(a.DisplaySettings().GetInt("resx"), 160);
        EXPECT_EQ(a.DisplaySettings().GetInt("windowed_resy"), 100);
        EXPECT_EQ(a.DisplaySettings().GetInt("fs_resx"), 160);
        EXPECT_TRUE(a.IsActive());
    };
    app.Run();
    EXPECT_EQ(GetEnvironment().GetService("Input"), nullptr); // released by Shutdown
    // Sound start-up reported one way or the other.
    bool reported = false;
    for (auto& line : app.History())
        reported |= line == "Sound initialized." || line == "No sound available.";
    EXPECT_TRUE(reported);
}

// The input service hooks the manager the framework's window procedure dispatches through, so the
// window-message back end gets the keyboard and the character messages.
TEST_F(KeystoneLoop, MessageInputReceivesTheWindowsKeyAndCharacterMessages) {
    app.createFlags = KS_CAPTION_FRAME | KS_MESSAGE_INPUT;
    app.passLimit = 6;
    bool heldAfterDown = false, heldAfterUp = true, hooked = false;
    app.onPass = [&](TestApp& a, int pass) {
        platform::Window& pw = platform::GetWindow();
        const platform::LParam space = (0x39 << 16) | 1;
        if (pass == 2) {
            hooked = a.GetSubclassManager().HasHandler(Strata::XBasicInput::kSubclassName);
            pw.PostMessage(a.GetWindowHandle(), platform::WM_KEYDOWN, 0x20, space);
            pw.PostMessage(a.GetWindowHandle(), platform::WM_CHAR, 'a', 1);
        }
        if (pass == 3) {
            heldAfterDown = a.GetInput() != nullptr && a.GetInput()->KeyPressed(57);
            pw.PostMessage(a.GetWindowHandle(), platform::WM_KEYUP, 0x20, space | (3u << 30));
        }
        if (pass == 4) heldAfterUp = a.GetInput() != nullptr && a.GetInput()->KeyPressed(57);
    };
    app.Run();
    EXPECT_TRUE(hooked);
    EXPECT_TRUE(heldAfterDown);
    EXPECT_FALSE(heldAfterUp);
    bool sawChar = false;
    for (auto& e : app.events)
        sawChar |= e.type == KSE_INPUT_NOTICE && e.p1 == 2 && e.p3 == 'a';
    EXPECT_TRUE(sawChar);
}

// A click whose button-down and button-up messages come in one pump reaches the ticks once.
TEST_F(KeystoneLoop, AClickWithinOnePumpIsSeenOnceByTheTicks) {
    app.passLimit = 6;
    int clicks = 0;
    app.onPass = [](TestApp& a, int pass) {
        if (pass != 2) return;
        platform::Window& pw = platform::GetWindow();
        pw.PostMessage(a.GetWindowHandle(), platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, (20 << 16) | 10);
        pw.PostMessage(a.GetWindowHandle(), platform::WM_LBUTTONUP, 0, (20 << 16) | 10);
    };
    app.onTick = [&](TestApp& a) {
        if (a.GetInput() != nullptr && a.GetInput()->ReleasedKeyPressed(216)) ++clicks;
    };
    app.Run();
    EXPECT_EQ(clicks, 1);
}

// The millisecond counter wraps after 2^32 ms (about 49.7 days of uptime); the tick goes on.
TEST_F(KeystoneLoop, TicksGoOnAcrossTheMillisecondCounterWrap) {
    platform::SetVirtualTime(4294967.0); // 296 ms before the wrap
    app.frametime = 5000;                // 5 ms per tick: two ticks per 10 ms pass
    app.passLimit = 80;
    app.Run();
    // Passes 30 onwards lie after the wrap; each still runs its ticks.
    for (int pass = 3; pass < 80; ++pass)
        EXPECT_GE(app.TicksInPass(pass), 1) << "pass " << pass;
    EXPECT_LT(app.LastTick(), 1000.0); // the reference moved past the wrap with the counter
}

// The states read input once per frame, after all the ticks of a pass: a click whose button-down
// and button-up came in one pump still reaches them, however many ticks the pass runs.
TEST_F(KeystoneLoop, AClickWithinOnePumpReachesTheFrameAfterManyTicks) {
    app.passLimit = 6;
    std::vector<int> framesWithClick;
    app.onPass = [&](TestApp& a, int pass) {
        if (pass == 2) {
            platform::Window& pw = platform::GetWindow();
            pw.PostMessage(a.GetWindowHandle(), platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                           (20 << 16) | 10);
            pw.PostMessage(a.GetWindowHandle(), platform::WM_LBUTTONUP, 0, (20 << 16) | 10);
        }
    };
    app.onFrame = [&](TestApp& a) {
        if (a.GetInput() != nullptr && a.GetInput()->ReleasedKeyPressed(216))
            framesWithClick.push_back(a.passes);
    };
    app.Run();
    EXPECT_EQ(app.TicksInPass(2), 20);
    EXPECT_EQ(framesWithClick, std::vector<int>{2});
}
