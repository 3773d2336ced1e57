/*
 * Exercises the stack of game states and the text and event routes that feed it. The test states
 * write their life cycle to the shared g_log, so the order of calls can be compared as one list,
 * while a windowless application lets posted App events act on a real stack. Posted events take
 * effect only when the queue is dispatched. The log, the event queue and the clone factory outlive
 * a single test, which is why leftovers are cleared, dispatched or measured against an earlier
 * count.
 */
#include "framework/Debug.h"
#include "framework/EventQueue.h"
#include "app/GameState.h"
#include "app/Keystone2d.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {

// What the test states did, in order.
std::vector<std::string> g_log;

// The tag tells instances apart in the log, and initResult lets a test make Init report failure.
// Update stores its deltas in the object instead of logging them, so a test must read them before
// the manager deletes the state.
class TestState : public KSGameState {
  public:
    explicit TestState(std::string tag = "T", bool initResult = true)
        : tag(std::move(tag)), initResult(initResult) {
        name = "TestState";
    }
    IGameState* Clone() const override { return new TestState(*this); }
    bool Init() override {
        g_log.push_back("init " + tag);
        return initResult;
    }
    void Exit() override { g_log.push_back("exit " + tag); }
    void OnResume() override { g_log.push_back("resume " + tag); }
    void Render(Graphic::GFXPage&) override {}
    void Update(float dt) override { updates.push_back(dt); }
    // Logging the deletion shows that the manager owns what it is given: the tests that push a
    // state never delete it themselves.
    ~TestState() override { g_log.push_back("delete " + tag); }

    std::string tag;
    bool initResult;
    std::vector<float> updates;
};

// A 2D application that never opens a window: enough for the manager and the global events.
class TestApp : public Keystone2d {
  public:
    bool OnInit() override { return true; }
    void OnExit() override {}
    void FrameUpdate(float) override {}
    void Render(Graphic::GFXPage&) override {}
    void Tick() override {}
    bool HandleEvent(const KeystoneEvent&) override { return false; }
    // The cast is unchecked, so it holds only while every state on this stack is a TestState, as
    // is the case for GSTest and the objects pushed below.
    TestState* Top() { return static_cast<TestState*>(TopState()); }
};

// The constructor of the global object below runs during static initialisation, so GSTest can be
// created by name before the first test starts.
struct RegisterTestStates {
    RegisterTestStates() {
        CloneFactory::Instance().Register(
            "GSTest", [] { return static_cast<IGameState*>(new TestState("made")); }, true);
    }
} registerTestStates;

class StateManager : public ::testing::Test {
  protected:
    void SetUp() override { g_log.clear(); }
};

} // namespace

TEST(StateRequestText, ParsesNameAndParameterList) {
    struct Case {
        const char* text;
        const char* name;
        std::map<std::string, std::string> params;
    };
    // The list runs from the opening bracket to the first closing one and is split at commas, then
    // at the first '=' of each piece: "a=b=c" gives key a with value "b=c". Blanks are kept, an
    // empty key is allowed, a piece without '=' such as flag is dropped, and a repeated key keeps
    // its last value. With no closing bracket there are no parameters at all.
    const Case cases[] = {
        {"GSGame(level=3, lives = 2,=x,flag)", "GSGame", {{"level", "3"}, {"lives ", " 2"}, {"", "x"}}},
        {"GSGame(", "GSGame", {}},
        {"GSGame", "GSGame", {}},
        {"GSGame(a=1", "GSGame", {}},
        {"GSGame(k=1,k=2)", "GSGame", {{"k", "2"}}},
        {"GSGame(x=,=)", "GSGame", {{"x", ""}, {"", ""}}},
        {"GSGame(a=b=c) trailing)", "GSGame", {{"a", "b=c"}}},
        {"GSGame(  ,, )", "GSGame", {}},
    };
    for (const Case& c : cases) {
        StateRequest r = ParseStateRequest(c.text);
        EXPECT_EQ(r.className, c.name) << c.text;
        EXPECT_EQ(r.params, c.params) << c.text;
    }
}

TEST(CloneFactoryTest, RegisterHonoursOverwriteAndCreateNamesTheObject) {
    CloneFactory& f = CloneFactory::Instance();
    EXPECT_TRUE(f.Register(
        "GSFactoryProbe", [] { return static_cast<IGameState*>(new TestState("a")); }, true));
    // Without the overwrite flag a taken name is refused and the first creator stays, which the
    // tag "a" proves below.
    EXPECT_FALSE(f.Register(
        "GSFactoryProbe", [] { return static_cast<IGameState*>(new TestState("b")); }, false));
    IGameState* s = f.Create("GSFactoryProbe");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "GSFactoryProbe");
    EXPECT_EQ(static_cast<TestState*>(s)->tag, "a");
    delete s;
    EXPECT_TRUE(f.Register(
        "GSFactoryProbe", [] { return static_cast<IGameState*>(new TestState("b")); }, true));
    s = f.Create("GSFactoryProbe");
    EXPECT_EQ(static_cast<TestState*>(s)->tag, "b");
    delete s;
    EXPECT_EQ(f.Create("GSNoSuchState"), nullptr);
    // The factory is shared by the whole process, so the probe must not stay behind; deleting the
    // probe objects also wrote to g_log.
    f.Unregister("GSFactoryProbe");
    g_log.clear();
}

TEST_F(StateManager, PushPopChangeAndResume) {
    KSGameStateManager m;
    auto* a = new TestState("a");
    EXPECT_TRUE(m.PushState(a));
    EXPECT_EQ(a->manager, &m);
    EXPECT_FALSE(m.PushState(new TestState("b", false))); // Init's result, the state stays
    EXPECT_EQ(m.GetStateCount(), 2);
    EXPECT_FALSE(m.PushState(nullptr));
    EXPECT_EQ(m.GetStateCount(), 2);
    m.PopState();
    // ChangeState exits and deletes the old top before the new state's Init. State a is the only
    // one here, so nothing is resumed in between.
    EXPECT_TRUE(m.ChangeState(new TestState("c")));
    m.PopState();
    m.PopState(); // empty: nothing happens
    EXPECT_EQ(m.GetStateCount(), 0);
    // A pop runs Exit, deletes the state and only then resumes the one uncovered. Being covered
    // leaves no entry: "init b" follows "init a" directly.
    const std::vector<std::string> expected = {"init a", "init b",   "exit b", "delete b", "resume a",
                                               "exit a", "delete a", "init c", "exit c",   "delete c"};
    EXPECT_EQ(g_log, expected);

    m.PushState(new TestState("d"));
    m.PushState(new TestState("e"));
    m.SetSuppressResume(true);
    g_log.clear();
    // State d is uncovered here and would log "resume d" if resuming were not suppressed.
    m.PopState();
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit e", "delete e"}));
    m.SetSuppressResume(false);
    m.PopState();
}

TEST_F(StateManager, DestructionExitsEveryStateAndPostsStateExited) {
    const size_t before = EventQueue::Instance().PendingCount();
    {
        KSGameStateManager m;
        m.PushState(new TestState("a"));
        m.PushState(new TestState("b"));
        g_log.clear();
    }
    // The destructor behaves like repeated pops, so a is still resumed once b is gone, although it
    // is about to be exited itself.
    const std::vector<std::string> expected = {"exit b", "delete b", "resume a", "exit a", "delete a"};
    EXPECT_EQ(g_log, expected);
    // One event for each of the two states is queued and not yet delivered; the Dispatch below
    // empties the queue for later tests.
    EXPECT_EQ(EventQueue::Instance().PendingCount(), before + 2);
    EventQueue::Instance().Dispatch();
}

TEST_F(StateManager, UpdateStatesHonoursBlockingFlags) {
    struct Flags {
        uint8_t blocks, inactive, whenCovered;
    };
    struct Case {
        std::vector<Flags> bottomToTop;
        std::vector<float> expected; // bottom to top
    };
    // A state gets 0 only if some state above it has blocks set while its own inactive and
    // whenCovered are both 0. Its own blocks flag does not count against it: in the last row the
    // middle state holds back the bottom one yet receives 0.5 itself.
    const Case cases[] = {
        {{{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, {0.5f, 0.5f, 0.5f}}, // defaults: everyone gets dt
        {{{1, 0, 0}, {1, 0, 0}}, {0.0f, 0.5f}},                  // covered and not updating
        {{{1, 1, 0}, {1, 0, 0}}, {0.5f, 0.5f}},                  // inactive states still get dt
        {{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0.5f, 0.5f, 0.5f}}, // no blocking state above
        {{{1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {0.0f, 0.5f, 0.5f}}, // the block comes from the middle
    };
    for (const Case& c : cases) {
        KSGameStateManager m;
        // These pointers are borrowed: m owns the states and deletes them at the end of each pass,
        // so they must be read before that.
        std::vector<TestState*> states;
        for (const Flags& f : c.bottomToTop) {
            auto* s = new TestState;
            s->blocksUpdate = f.blocks;
            s->inactive = f.inactive;
            s->updateWhenCovered = f.whenCovered;
            m.PushState(s);
            states.push_back(s);
        }
        m.UpdateStates(0.5f);
        for (size_t i = 0; i < states.size(); ++i) {
            // A held-back state is still updated once, with a delta of 0, and not skipped.
            ASSERT_EQ(states[i]->updates.size(), 1u);
            EXPECT_EQ(states[i]->updates[0], c.expected[i]) << "state " << i;
        }
    }
    EventQueue::Instance().Dispatch();
}

TEST_F(StateManager, GlobalEventsChangePushAndPopStates) {
    TestApp app;
    EventQueue& q = EventQueue::Instance();
    DebugCapture capture;

    q.Post("App.ChangeState", std::string("GSTest(level=3, lives = 2,=x,flag)"));
    q.Dispatch();
    ASSERT_EQ(app.GetStateCount(), 1);
    EXPECT_EQ(app.Top()->name, "GSTest");
    EXPECT_EQ(app.Top()->params,
              (std::map<std::string, std::string>{{"level", "3"}, {"lives ", " 2"}, {"", "x"}}));

    // A push names a class by the whole text: no parameter list.
    q.Post("App.PushState", std::string("GSTest(a=1)"));
    q.Dispatch();
    EXPECT_EQ(app.GetStateCount(), 1);
    EXPECT_TRUE(capture.Contains("Keystone2d: Trying to push unregistered state GSTest(a=1)"));

    // Here the list is cut off before the lookup, so the message names GSMissing alone. The lookup
    // comes before the current state is given up: the count stays 1.
    q.Post("App.ChangeState", std::string("GSMissing(a=1)"));
    q.Dispatch();
    EXPECT_EQ(app.GetStateCount(), 1);
    EXPECT_TRUE(capture.Contains("XFrameApp: Trying to change to unregistered state GSMissing"));

    // A state object travels in the pointer-sized first parameter.
    auto* object = new TestState("object");
    // The empty text makes the handler use the pointer. Ownership goes with it, so the test must
    // not delete object.
    q.Post("App.PushState", std::string(), reinterpret_cast<intptr_t>(object));
    q.Dispatch();
    EXPECT_EQ(app.TopState(), object);
    EXPECT_EQ(app.GetStateCount(), 2);

    q.Post("App.PushState", std::string("GSTest"));
    q.Dispatch();
    EXPECT_EQ(app.GetStateCount(), 3);
    EXPECT_TRUE(app.Top()->params.empty());

    // Neither object nor name: nothing is pushed.
    q.Post("App.PushState", std::string());
    q.Post("App.ChangeState", std::string());
    q.Dispatch();
    EXPECT_EQ(app.GetStateCount(), 3);

    q.Post("App.PopState");
    q.Dispatch();
    EXPECT_EQ(app.GetStateCount(), 2);

    EXPECT_FALSE(app.IsQuitRequested());
    q.Post("App.ShutDown");
    q.Dispatch();
    EXPECT_TRUE(app.IsQuitRequested());
}
