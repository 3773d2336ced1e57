// The subclass chain: order of handlers, replacing in place, removal while handling, the default
// procedure at the end, the three report lines; and the window object's service registrations.

#include "framework/Debug.h"
#include "framework/Environment.h"
#include "framework/SubclassManager.h"
#include "framework/Win32Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Strata::LParam;
using Strata::LResult;
using Strata::WindowHandle;
using Strata::WParam;

// A manager whose default procedure records its calls instead of reaching a platform window.
class TestManager : public Strata::SubclassManager {
  public:
    std::vector<uint32_t> defaultCalls;

  protected:
    // The fixed 1000 is a base to count from: each handler that passes the message on adds 1, so a
    // result of 1002 means two handlers and the default procedure ran.
    LResult DefaultProc(WindowHandle, uint32_t message, WParam, LParam) override {
        defaultCalls.push_back(message);
        return 1000;
    }
};

// A handler: records its name, optionally does something, then passes the message on or answers.
struct Handler {
    std::string name;
    TestManager* manager = nullptr;
    std::vector<std::string>* trace = nullptr;
    bool passOn = true;
    // Used only when passOn is false.
    LResult answer = 0;
    // Runs after the name is recorded and before the message goes on, so whatever it does to the
    // chain happens while this handler is the current one.
    std::function<void()> during;

    static LResult Proc(void* object, WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
        auto* h = static_cast<Handler*>(object);
        h->trace->push_back(h->name);
        if (h->during) h->during();
        if (!h->passOn) return h->answer;
        return h->manager->CallNext(window, message, wParam, lParam) + 1;
    }
};

class SubclassChainTest : public ::testing::Test {
  protected:
    // The tests register the address of their own local Handler, so they must dispatch while that
    // local is alive.
    Handler Make(const std::string& name, bool passOn = true) {
        Handler h;
        h.name = name;
        h.manager = &manager;
        h.trace = &trace;
        h.passOn = passOn;
        return h;
    }
    TestManager manager;
    std::vector<std::string> trace;
    // Collects the report lines. Tests that expect an orderly run check that it stayed empty.
    Nuvo::DebugCapture capture;
};

TEST_F(SubclassChainTest, NewestHandlerRunsFirstAndTheLastReachesTheDefaultProcedure) {
    Handler a = Make("A"), b = Make("B");
    EXPECT_TRUE(manager.AddHandler("A", &a, &Handler::Proc));
    EXPECT_TRUE(manager.AddHandler("B", &b, &Handler::Proc));
    // B adds 1 to A's result, A adds 1 to the default procedure's 1000.
    EXPECT_EQ(manager.Dispatch(nullptr, 0x100, 0, 0), 1002);
    EXPECT_EQ(trace, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(manager.defaultCalls, std::vector<uint32_t>{0x100});
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SubclassChainTest, AddingANameAgainReplacesTheEntryInPlace) {
    Handler a = Make("A"), b = Make("B"), a2 = Make("A2");
    manager.AddHandler("A", &a, &Handler::Proc);
    manager.AddHandler("B", &b, &Handler::Proc);
    manager.AddHandler("A", &a2, &Handler::Proc);
    // The list has the newest handler first, so A stays at index 1 behind B. Adding it as a new
    // entry would have put it at index 0.
    ASSERT_EQ(manager.Handlers().size(), 2u);
    EXPECT_EQ(manager.Handlers()[1].name, "A");
    manager.Dispatch(nullptr, 1, 0, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"B", "A2"}));
}

TEST_F(SubclassChainTest, AHandlerAnsweringItselfStopsTheChain) {
    Handler a = Make("A"), b = Make("B", false);
    b.answer = 42;
    manager.AddHandler("A", &a, &Handler::Proc);
    manager.AddHandler("B", &b, &Handler::Proc);
    // B never calls CallNext, so its 42 comes back without an added 1.
    EXPECT_EQ(manager.Dispatch(nullptr, 1, 0, 0), 42);
    EXPECT_EQ(trace, std::vector<std::string>{"B"});
    EXPECT_TRUE(manager.defaultCalls.empty());
}

TEST_F(SubclassChainTest, EmptyManagerBehavesLikeTheDefaultProcedure) {
    EXPECT_TRUE(manager.IsEmpty());
    // With no handlers there is nobody to add 1, and the default procedure's 1000 comes back as it
    // is.
    EXPECT_EQ(manager.Dispatch(nullptr, 7, 0, 0), 1000);
    EXPECT_EQ(manager.defaultCalls, std::vector<uint32_t>{7});
    // Removing a name that is not there changes nothing.
    EXPECT_TRUE(manager.RemoveHandler("nobody"));
    EXPECT_TRUE(manager.IsEmpty());
}

// Removal during handling is put off: the entry stays linked until the dispatch is over, so that
// CallNext can still find its successor.
TEST_F(SubclassChainTest, AHandlerRemovingItselfFinishesAndIsUnlinkedAfterwards) {
    Handler a = Make("A"), b = Make("B");
    b.during = [&] {
        manager.RemoveHandler("B");
        // Still linked while the message is handled: its CallNext reaches A.
        EXPECT_TRUE(manager.HasHandler("B"));
    };
    manager.AddHandler("A", &a, &Handler::Proc);
    manager.AddHandler("B", &b, &Handler::Proc);
    EXPECT_EQ(manager.Dispatch(nullptr, 1, 0, 0), 1002);
    EXPECT_EQ(trace, (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(manager.HasHandler("B"));
    trace.clear();
    manager.Dispatch(nullptr, 2, 0, 0);
    EXPECT_EQ(trace, std::vector<std::string>{"A"});
    EXPECT_TRUE(capture.Lines().empty());
}

// Only the end of the outermost dispatch may unlink B. The inner message 99 runs through B, A and
// the default procedure first, then the outer message 1 goes on from B to A. That gives the trace
// B, B, A, A and the default calls 99, 1.
TEST_F(SubclassChainTest, AMessageSentFromInsideAHandlerDoesNotUnlinkTheRunningHandler) {
    Handler a = Make("A"), b = Make("B");
    bool nested = false;
    b.during = [&] {
        // B is still linked and gets the inner message too; without this guard it would send
        // another one each time and never return.
        if (nested) return;
        nested = true;
        manager.RemoveHandler("B");
        manager.Dispatch(nullptr, 99, 0, 0); // a message sent while B runs
    };
    manager.AddHandler("A", &a, &Handler::Proc);
    manager.AddHandler("B", &b, &Handler::Proc);
    EXPECT_EQ(manager.Dispatch(nullptr, 1, 0, 0), 1002);
    EXPECT_EQ(trace, (std::vector<std::string>{"B", "B", "A", "A"}));
    EXPECT_EQ(manager.defaultCalls, (std::vector<uint32_t>{99, 1}));
    EXPECT_FALSE(manager.HasHandler("B"));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SubclassChainTest, CallNextOutsideAnyHandlerReportsAndReturnsZero) {
    // No dispatch is under way, so there is no current handler to continue from. The result is 0,
    // not the default procedure's 1000.
    EXPECT_EQ(manager.CallNext(nullptr, 1, 0, 0), 0);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0],
              "[Error]SubclassManager: Ran out of current handlers! This should never happen!\n");
}

// The environment is shared by the whole process, so the window has to take both services out
// again when it is destroyed at the end of the inner block.
TEST(Win32WindowTest, RegistersWindowAndSubclassManagerAndRemovesThemAgain) {
    Nuvo::Environment& env = Nuvo::GetEnvironment();
    {
        Strata::Win32Window window;
        EXPECT_EQ(env.GetService("Window"), &window);
        EXPECT_EQ(env.GetService("SubclassManager"), &window.GetSubclassManager());
        EXPECT_EQ(window.GetWindowHandle(), nullptr);
        auto* fake = reinterpret_cast<platform::WindowHandle>(0x1234);
        window.SetWindowHandle(fake);
        EXPECT_EQ(window.GetWindowHandle(), fake);
        // The made-up handle is taken back before the destructor runs, which could otherwise treat
        // it as a real window.
        window.SetWindowHandle(nullptr);
    }
    EXPECT_EQ(env.GetService("Window"), nullptr);
    EXPECT_EQ(env.GetService("SubclassManager"), nullptr);
}

} // namespace
