// The virtual-key layer on a small fake back end: the state machine (held, once per press,
// consume, release flag, auto-repeat), key-code and control maps, the queries' errors and the
// events, callbacks and named bindings.

#include "InputTestSupport.h"

#include "input/XBasicInput.h"

#include <map>

namespace {

using namespace Strata;
using inputtest::EventLog;

// Nine keys: virtual key i answers to key code 100 + i; key 1 also to code 42 (Shift) and key 2 to
// code 216 (left mouse button). Poll feeds the scripted states.
class FakeInput : public XBasicInput {
  public:
    // Inside a destructor the virtual call resolves to this class's own Release, so BaseRelease
    // runs for every fake, including the ones the tests never initialise.
    ~FakeInput() override { Release(); }
    // Fills the tables a real back end would build. Entry 0 is the "No Key" placeholder and gets
    // no key code. `initialized` is set last, and Poll does nothing until then.
    bool Initialize(Nuvo::IEnvironment* env) override {
        if (!BaseInitialize(env)) return false;
        // Must match the size of `vkeys`. It is also the bound printed in the out-of-range
        // messages, as in "10 >= 10".
        vkeyCount = 10;
        vkeys.assign(10, tVKey());
        vkeys[0].name = "No Key";
        for (int i = 1; i < 10; ++i) {
            vkeys[i].name = "Key " + std::to_string(i);
            vkeys[i].keyCode = 100 + i;
            vkeys[i].releaseFlag = 1;
            keyToVKey[100 + i] = i;
        }
        // These codes are added only in the code-to-key direction. vkeys[1].keyCode stays 101,
        // although code 42 now leads to key 1 as well.
        keyToVKey[KEY_LSHIFT] = 1;
        keyToVKey[KEY_MOUSE_BUTTON_LEFT] = 2;
        initialized = 1;
        return true;
    }
    bool Release() override {
        BaseRelease();
        return true;
    }
    // Reports each scripted key again on every poll, in ascending key order because `script` is a
    // std::map. A key that was never put in the script gets no SetVKeyState call at all.
    void Poll() override {
        if (!initialized) return;
        BeginPoll();
        for (auto [vkey, down] : script)
            SetVKeyState(vkey, down);
    }
    // Writes to the extra table directly, so the base has to be told through KeyTablesChanged that
    // the tables are different.
    void AddExtra(int code, int vkey) {
        extraKeyToVKey.insert({code, vkey});
        KeyTablesChanged();
    }
    // As an activation message would: the poll no longer follows the platform's active window.
    void SetActive(bool on) {
        active = on;
        activationSeen = true;
    }

    // Virtual key to held state. Entries stay until overwritten, so a key set to true remains down
    // through later polls, also while a test ticks another key.
    std::map<int, bool> script;
};

class VirtualKeyTest : public inputtest::InputFixture {
  protected:
    // The capture is cleared last so that messages logged during set-up don't count in the tests
    // that compare the exact number of lines.
    void SetUp() override {
        InputFixture::SetUp();
        ASSERT_TRUE(input.Initialize(&env()));
        input.SetActive(true);
        input.AddListener(&log);
        capture.Clear();
    }
    // One framework tick at the given time with key `vkey` held or not.
    void Tick(int ms, int vkey, bool down) {
        // The clock and the script are set before TaskRun, because that call polls the script and
        // times the auto-repeat. Only the entry of `vkey` changes.
        SetTimeMs(ms);
        input.script[vkey] = down;
        input.TaskRun();
    }

    FakeInput input;
    EventLog log;
};

TEST_F(VirtualKeyTest, AHeldKeyReportsOncePerPress) {
    int reports = 0;
    for (int t = 0; t < 10; ++t) {
        Tick(t * 20, 3, true);
        EXPECT_TRUE(input.VKeyPressed(3));
        // The query uses up the press it reports, so it is called exactly once per tick here. The
        // bool adds 1 for the first tick and 0 for the other nine.
        reports += input.ReleasedVKeyPressed(3);
    }
    EXPECT_EQ(reports, 1);
    Tick(200, 3, false);
    EXPECT_FALSE(input.VKeyPressed(3));
    EXPECT_FALSE(input.ReleasedVKeyPressed(3));
    Tick(220, 3, true);
    EXPECT_TRUE(input.ReleasedVKeyPressed(3));
    EXPECT_FALSE(input.ReleasedVKeyPressed(3));
}

TEST_F(VirtualKeyTest, APressAndReleaseBetweenTwoQueriesIsStillReportedOnce) {
    SetTimeMs(0);
    // Poll is called directly instead of through Tick, so that the press and the release both fall
    // between two framework ticks.
    input.script[4] = true;
    input.Poll();
    input.script[4] = false;
    input.Poll(); // down and up again before anyone asked
    EXPECT_FALSE(input.VKeyPressed(4));
    // The key is already up, yet its press is still waiting to be claimed. The first query takes
    // it and the second finds nothing.
    EXPECT_TRUE(input.ReleasedVKeyPressed(4));
    EXPECT_FALSE(input.ReleasedVKeyPressed(4));

    // The release edge lasts only until the next tick.
    input.script[4] = true;
    input.Poll();
    input.script[4] = false;
    input.Poll();
    // This tick polls the key as up again and drops the press that nobody claimed.
    input.TaskRun();
    EXPECT_FALSE(input.ReleasedVKeyPressed(4));
}

TEST_F(VirtualKeyTest, ConsumingAPressSilencesItUntilTheKeyIsPressedAgain) {
    Tick(0, 5, true);
    // True although the key is held: the query reads the release flag, not the key's position.
    EXPECT_TRUE(input.VKeyReleased(5)); // armed
    EXPECT_TRUE(input.VKeySetReleaseFlag(5));
    EXPECT_FALSE(input.VKeyReleased(5));
    EXPECT_FALSE(input.ReleasedVKeyPressed(5));
    // Holding the key on does not re-arm it. Only the release at 40 ms does, which is why the
    // press at 60 ms is reported again.
    Tick(20, 5, true);
    EXPECT_FALSE(input.ReleasedVKeyPressed(5));
    Tick(40, 5, false);
    EXPECT_TRUE(input.VKeyReleased(5));
    Tick(60, 5, true);
    EXPECT_TRUE(input.ReleasedVKeyPressed(5));

    // On a key that is up the call changes nothing.
    EXPECT_TRUE(input.VKeySetReleaseFlag(6));
    Tick(80, 6, true);
    EXPECT_TRUE(input.ReleasedVKeyPressed(6));
}

TEST_F(VirtualKeyTest, AutoRepeatWaitsForTheDelayThenFollowsTheInterval) {
    ASSERT_EQ(input.RepeatDelay(), 500);   // (delay 1 + 1) * 250
    // 31 * 367 is 11377, and the integer division by 400 cuts 28.44 down to 28.
    ASSERT_EQ(input.RepeatInterval(), 28); // speed 31 * 367 / 400
    struct Step {
        int ms;
        bool event;
    } steps[] = {{1000, true}, {1499, false}, {1500, true}, {1527, false},
                 {1528, true}, {1550, false}, {1556, true}};
    // The press at 1000 fires at once, the first repeat comes at 1000 + 500 = 1500, then every 28
    // ms at 1528 and 1556. The steps at 1499 and 1527 lie one millisecond too early.
    for (const Step& s : steps) {
        Tick(s.ms, 7, true);
        EXPECT_EQ(input.VKeyEvent(7), s.event) << "at " << s.ms << " ms";
    }
    // Each press or repeat sends the key-code event and the virtual-key event.
    EXPECT_EQ(log.Count(IE_KEY_DOWN), 4);
    // Four is the number of steps marked true: one press and three repeats. The release below
    // sends a single up event of each type, however often the key repeated.
    EXPECT_EQ(log.Count(IE_VKEY_DOWN), 4);
    Tick(1600, 7, false);
    EXPECT_EQ(log.Count(IE_KEY_UP), 1);
    EXPECT_EQ(log.Count(IE_VKEY_UP), 1);
}

TEST_F(VirtualKeyTest, EventsCarryCodesAndModifiersAndStopWhileInactive) {
    Tick(0, 1, true); // key 1 answers to code 42 (Shift)
    Tick(10, 3, true);
    ASSERT_FALSE(log.events.empty());
    // A reference into the vector, valid only until `events` changes, so its last use has to come
    // before the clear and the next tick.
    const tInputEvent& last = log.events.back();
    EXPECT_EQ(last.type, IE_VKEY_DOWN);
    EXPECT_EQ(last.value, 3);
    // Key 1 is still down in the script while key 3 is pressed, so the event carries the Shift
    // modifier.
    EXPECT_EQ(last.flags, MOD_SHIFT);
    // The key-code event is sent before the virtual-key event, so it is second from the end, with
    // code 100 + 3.
    EXPECT_EQ(log.events[log.events.size() - 2].type, IE_KEY_DOWN);
    EXPECT_EQ(log.events[log.events.size() - 2].value, 103);

    input.SetActive(false);
    log.events.clear();
    Tick(20, 4, true);
    EXPECT_TRUE(input.VKeyPressed(4)); // states still follow the keys
    EXPECT_TRUE(log.events.empty());
}

TEST_F(VirtualKeyTest, TheNoKeyEntryIsNeverDown) {
    // Nothing was bound to control 3, so it yields entry 0. Asking whether an unbound control is
    // pressed must therefore give false, even when the back end reports key 0 as down.
    EXPECT_EQ(input.GetControlVKey(3), 0);
    Tick(0, 0, true);
    EXPECT_FALSE(input.VKeyPressed(input.GetControlVKey(3)));
    Tick(10, 2, true);
    Tick(20, 6, true);
    // The script now holds keys 0, 2 and 6. The answer 2 shows that entry 0 is passed over.
    EXPECT_EQ(input.FirstPressedVKey(), 2);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(VirtualKeyTest, OutOfRangeQueriesReportBothNumbers) {
    // 10 is the first invalid index. Each call uses a different number, so every message can be
    // matched to its query.
    EXPECT_FALSE(input.VKeyPressed(10));
    EXPECT_FALSE(input.ReleasedVKeyPressed(11));
    EXPECT_FALSE(input.VKeyReleased(12));
    EXPECT_FALSE(input.VKeySetReleaseFlag(13));
    // An ASSERT, because the lines below index into the list and must not run if it is shorter.
    ASSERT_EQ(capture.Lines().size(), 4u);
    EXPECT_EQ(capture.Lines()[0], "[Error]CDXInput::VKeyPressed VKey Index out of bounds 10 >= 10!\n");
    EXPECT_EQ(capture.Lines()[1],
              "[Error]CDXInput::ReleasedVKeyPressed VKey Index out of bounds 11 >= 10!\n");
    EXPECT_EQ(capture.Lines()[2], "[Error]CDXInput::VKeyReleased VKey Index out of bounds 12 >= 10!\n");
    EXPECT_EQ(capture.Lines()[3], "[Error]CDXInput::VKeySetReleaseFlag VKey Index out of bounds 13 >= 10!\n");
    EXPECT_EQ(input.VKeyName(10), "");
    EXPECT_EQ(input.VKeyName(0), "No Key");
}

TEST_F(VirtualKeyTest, MapKeyToVKeyPrefersExtraKeysAndReportsItsErrors) {
    // Initialize already gave code 105 to key 5. The extra entry wins in MapKeyToVKey, while 106
    // has no extra entry and still gives 6.
    input.AddExtra(105, 8);
    EXPECT_EQ(input.MapKeyToVKey(105), 8);
    EXPECT_EQ(input.MapKeyToVKey(106), 6);
    EXPECT_TRUE(capture.Lines().empty());

    // KeyPressed looks at every key of the code.
    Tick(0, 5, true);
    EXPECT_TRUE(input.KeyPressed(105));
    Tick(10, 5, false);
    // Key 5 is up and key 8 is down, so code 105 now counts as pressed through its extra key
    // alone.
    Tick(20, 8, true);
    EXPECT_TRUE(input.KeyPressed(105));
    EXPECT_TRUE(input.ReleasedKeyPressed(105));
    EXPECT_FALSE(input.ReleasedKeyPressed(105));

    // A code that gains a key after it was asked about answers for that key from then on.
    EXPECT_FALSE(input.KeyPressed(120));
    // Key 8 is still held from the tick at 20 ms, so the new alias answers true without another
    // poll.
    input.AddKeyCodeAlias(120, 8);
    EXPECT_TRUE(input.KeyPressed(120));

    // 293 lies outside the code range and 50 is inside it but unmapped. Both give 0 with different
    // messages, and KeyPressed(293) adds no third one.
    EXPECT_EQ(input.MapKeyToVKey(293), 0);
    EXPECT_EQ(input.MapKeyToVKey(50), 0);
    EXPECT_FALSE(input.KeyPressed(293));
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0], "[Error]XBasicInput::MapKeyToVKey out of bounds\n");
    EXPECT_EQ(capture.Lines()[1], "[Error]XBasicInput::MapKeyToVKey no mapping found\n");

    FakeInput idle; // never initialised
    EXPECT_EQ(idle.MapKeyToVKey(101), 0);
    EXPECT_TRUE(capture.Contains("XBasicInput::MapKeyToVKey not initialized"));
    EXPECT_FALSE(idle.VKeyPressed(1));
    EXPECT_EQ(idle.MouseX(), 0);
}

TEST_F(VirtualKeyTest, ControlsBindAndUnbind) {
    input.SetControlVKey(4, 7);
    EXPECT_EQ(input.GetControlVKey(4), 7);
    input.RemoveControl(4);
    EXPECT_EQ(input.GetControlVKey(4), 0);
    // Control 4 is already unbound, so ClearControls needs a fresh binding to act on.
    input.SetControlVKey(1, 2);
    input.ClearControls();
    EXPECT_EQ(input.GetControlVKey(1), 0);
}

TEST_F(VirtualKeyTest, CallbacksAndNamedBindingsFollowTheKeys) {
    struct Calls {
        std::vector<std::pair<int, int>> seen;
        // Static, so it can be passed as a plain function; the object to record into comes back
        // through `user`.
        static void Record(void* user, int vkey, int kind) {
            static_cast<Calls*>(user)->seen.push_back({vkey, kind});
        }
    } calls;
    input.AddCallback(&calls, &Calls::Record, 3, CALLBACK_PRESSED);
    input.AddCallback(&calls, &Calls::Record, 3, CALLBACK_HELD);
    input.AddCallback(&calls, &Calls::Record, 3, CALLBACK_RELEASED);
    input.AddNamedBinding("Fire", BINDING_PRESSED, 3);
    input.AddNamedBinding("Idle", BINDING_UP, 3);

    EXPECT_TRUE(input.NamedBindingActive("Idle", false));
    Tick(0, 3, true);
    // Both bindings watch key 3, but the press sends just one binding event.
    EXPECT_EQ(log.Count(IE_NAMED_BINDING), 1);
    Tick(10, 3, true);
    // With true the query leaves the press in place; with false it takes it, so the next "Fire"
    // query fails.
    EXPECT_TRUE(input.NamedBindingActive("Fire", true));
    EXPECT_TRUE(input.NamedBindingActive("Fire", false)); // consumes the press
    EXPECT_FALSE(input.NamedBindingActive("Fire", false));
    EXPECT_FALSE(input.NamedBindingActive("Idle", false));
    Tick(20, 3, false);
    // One call per tick: pressed at 0 ms, held at 10 ms, released at 20 ms. The tick of the press
    // does not report the key as held too.
    EXPECT_EQ(calls.seen, (std::vector<std::pair<int, int>>{
                              {3, CALLBACK_PRESSED}, {3, CALLBACK_HELD}, {3, CALLBACK_RELEASED}}));
    // One removal covers all three registrations of this pair, so the new press at 30 ms leaves
    // the list at three.
    input.RemoveCallback(&calls, &Calls::Record);
    Tick(30, 3, true);
    EXPECT_EQ(calls.seen.size(), 3u);
    input.RemoveNamedBindings("Fire");
    // Key 3 was pressed again at 30 ms and not consumed, so the false comes from the removed
    // binding and not from the key.
    EXPECT_FALSE(input.NamedBindingActive("Fire", true));
}

TEST_F(VirtualKeyTest, ThresholdsChangeOnlyWhereGivenAndOnlyWhenInitialised) {
    EXPECT_TRUE(input.SetThresholds(-1, 9, -1));
    FakeInput idle;
    EXPECT_FALSE(idle.SetThresholds(1, 2, 3));
}

TEST_F(VirtualKeyTest, WindowMessagesFollowActivationAndFeedTheMouseAndCharacters) {
    input.WindowProc(nullptr, platform::WM_ACTIVATE, platform::WA_INACTIVE, 0);
    EXPECT_FALSE(input.IsActive());
    input.WindowProc(nullptr, platform::WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(input.IsActive());

    // Left button down at (30, 40): the button's virtual key goes down, the cursor follows.
    input.WindowProc(nullptr, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, (40 << 16) | 30);
    // No poll or tick has run since the message, so WindowProc itself set the key, by way of the
    // left button's code that Initialize mapped to key 2.
    EXPECT_TRUE(input.VKeyPressed(2));
    EXPECT_EQ(input.MouseButtons(), 1);
    tPoint p;
    input.MousePos(p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    EXPECT_EQ(log.events.back().type, IE_MOUSE);
    // The event holds x in the upper 16 bits and y in the lower, the reverse of the message's
    // packing: 30 * 65536 + 40 = 1966120.
    EXPECT_EQ(log.events.back().value, 30 * 65536 + 40);
    EXPECT_EQ(log.events.back().flags, 1);
    input.ResetMouseButtons();
    EXPECT_FALSE(input.VKeyPressed(2));

    // Two wheel notches towards the user: two wheel-down events.
    log.events.clear();
    // The wheel distance is a signed value in the upper word, 120 per notch, so -240 means two.
    // The cast to uint16_t keeps the sign from spreading into higher bits.
    input.WindowProc(nullptr, platform::WM_MOUSEWHEEL, static_cast<platform::WParam>(uint16_t(-240)) << 16,
                     0);
    EXPECT_EQ(log.Count(IE_WHEEL_DOWN), 2);

    input.WindowProc(nullptr, platform::WM_CHAR, 'A', 0);
    EXPECT_EQ(log.events.back().type, IE_CHAR);
    // A character event carries the key code as its value and the character itself in the flags.
    EXPECT_EQ(log.events.back().value, KEY_A);
    EXPECT_EQ(log.events.back().flags, 'A');
    input.WindowProc(nullptr, platform::WM_KEYDOWN, platform::VK_F3, 0);
    EXPECT_EQ(log.events.back().type, IE_WINKEY_DOWN);
    EXPECT_EQ(log.events.back().value, static_cast<int>(platform::VK_F3));
}

TEST_F(VirtualKeyTest, TheVirtualKeyTableFollowsTheGermanLayout) {
    // Digits do not map in numeric order: '1' gives 2 while '0' gives 11, after the nine. The last
    // three entries expect 0, the result for a virtual key without a key code.
    const std::pair<int, int> cases[] = {{platform::VK_RETURN, 28},
                                         {'A', 30},
                                         {'Z', 44},
                                         {'Y', 21},
                                         {'0', 11},
                                         {'1', 2},
                                         {platform::VK_NUMPAD7, 71},
                                         {platform::VK_DIVIDE, 181},
                                         {platform::VK_F10, 68},
                                         {platform::VK_F11, 87},
                                         {platform::VK_OEM_1, 26},
                                         {platform::VK_OEM_3, 39},
                                         {platform::VK_OEM_7, 40},
                                         {platform::VK_OEM_102, 86},
                                         {platform::VK_LEFT, 203},
                                         {platform::VK_DELETE, 211},
                                         {0x07, 0},
                                         {239, 0},
                                         {240, 0}};
    for (auto [vk, code] : cases)
        EXPECT_EQ(input.VKToKeyCode(vk), code) << "virtual key " << vk;
}

} // namespace
