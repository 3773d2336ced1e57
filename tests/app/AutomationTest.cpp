/*
 * Checks the text side of running the game unattended: scripts turn into lists of ScriptCommand,
 * command lines into RunOptions, and game events into trace lines. No window is opened and no loop
 * runs; the tests pass literal text to the parsers and the formatter and compare the results. Both
 * parsers return false on bad input and explain it in an error string, which for scripts starts
 * with the file name and line number.
 */
#include "game/Automation.h"
#include "game/GameEvent.h"
#include "game/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vantor;

TEST(ScriptKeys, NamesAndCodes) {
    struct Case {
        const char* key;
        int code;
    };
    // Names match in any letter case and win over numbers: "1" is the key labelled 1, code 2,
    // while "01" is no name and is read as code 1. 292 is still accepted as a code, 293 is not;
    // negative, unknown and empty input gives -1.
    const Case cases[] = {
        {"Space", 57},  {"space", 57}, {"SPACE", 57},     {"Left", 203}, {"RControl", 157},
        {"LShift", 42}, {"Escape", 1}, {"F3", 61},        {"F11", 87},   {"Enter", 28},
        {"p", 25},      {"1", 2},      {"01", 1},         {"57", 57},    {"292", 292},
        {"293", -1},    {"-5", -1},    {"NoSuchKey", -1}, {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptKeyCode(c.key), c.code) << c.key;
}

TEST(Scripts, ParseEveryCommand) {
    // Twelve lines give ten commands, as the comment line and the empty line produce none. One
    // line ends in \r\n, and the \r must not become part of the key name; QUIT shows that command
    // words match in any letter case.
    const std::string text = "# comment\n"
                             "\n"
                             "wait 100   # trailing comment\n"
                             "down Left\r\n"
                             "up left\n"
                             "tap 57\n"
                             "mouse 10 20\n"
                             "click right\n"
                             "text set a #1\n"
                             "shot out.png\n"
                             "shot my big shot.png 3\n"
                             "QUIT\n";
    std::vector<ScriptCommand> c;
    std::string error;
    ASSERT_TRUE(ParseScript(text, "s.txt", c, error)) << error;
    // Asserted rather than expected, because the checks below index the list and would read past
    // its end.
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Wait);
    EXPECT_EQ(c[0].a, 100);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, ScriptCommand::Down);
    EXPECT_EQ(c[1].a, 203);
    EXPECT_EQ(c[2].kind, ScriptCommand::Up);
    EXPECT_EQ(c[3].kind, ScriptCommand::Tap);
    EXPECT_EQ(c[3].a, 57);
    EXPECT_EQ(c[4].kind, ScriptCommand::Mouse);
    EXPECT_EQ(c[4].a, 10);
    EXPECT_EQ(c[4].b, 20);
    EXPECT_EQ(c[5].kind, ScriptCommand::Click);
    EXPECT_EQ(c[5].a, 1);
    EXPECT_EQ(c[6].kind, ScriptCommand::Text);
    EXPECT_EQ(c[6].text, "set a #1"); // text keeps what follows it
    EXPECT_EQ(c[7].kind, ScriptCommand::Shot);
    EXPECT_EQ(c[7].text, "out.png");
    // Without a number after the name the size factor is 1.
    EXPECT_EQ(c[7].a, 1);
    EXPECT_EQ(c[8].text, "my big shot.png"); // a number after the name enlarges the picture
    EXPECT_EQ(c[8].a, 3);
    EXPECT_EQ(c[9].kind, ScriptCommand::Quit);
}

TEST(Scripts, BadLinesNameFileAndLine) {
    // Covers missing, extra, negative and non-numeric arguments and unknown words. 3000000000 does
    // not fit a signed 32-bit int. 220 is below the highest key code and is refused all the same,
    // and the size factor of a shot may be neither 0 nor 9.
    const char* bad[] = {
        "wait",    "wait x",      "wait -2",   "wait 3000000000", "tap",  "tap Nope", "down 300", "down 220",
        "mouse 1", "mouse 1 2 3", "mouse a b", "click middle",    "text", "shot",     "quit now", "fly 3",
        "shot a.png 0", "shot a.png 9"};
    for (const char* line : bad) {
        std::vector<ScriptCommand> c;
        std::string error;
        EXPECT_FALSE(ParseScript(std::string("wait 1\n") + line + "\n", "my.txt", c, error)) << line;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(error.rfind("my.txt:2: ", 0), 0u) << error;
    }
}

TEST(Scripts, PadCommands) {
    std::vector<ScriptCommand> c;
    std::string error;
    // Button and axis names may contain spaces and match in any letter case. For an axis the last
    // word is the value and the words before it are the name: "Left Y 32767" gives axis 1 and
    // value 32767.
    ASSERT_TRUE(ParseScript("pad plug\npad down South\npad tap d-pad left\npad up START\n"
                            "pad axis Left Y 32767\npad axis right trigger 0\npad unplug\n",
                            "s.txt", c, error))
        << error;
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, ScriptCommand::PadPlug);
    EXPECT_EQ(c[1].kind, ScriptCommand::PadDown);
    EXPECT_EQ(c[1].a, 0); // the south button is button 0
    EXPECT_EQ(c[2].kind, ScriptCommand::PadTap);
    EXPECT_EQ(c[2].a, 13);
    EXPECT_EQ(c[3].kind, ScriptCommand::PadUp);
    EXPECT_EQ(c[3].a, 7); // Start is button 7, the button the play state pauses with
    EXPECT_EQ(c[4].kind, ScriptCommand::PadAxis);
    EXPECT_EQ(c[4].a, 1);
    EXPECT_EQ(c[4].b, 32767);
    EXPECT_EQ(c[5].a, 5);
    EXPECT_EQ(c[6].kind, ScriptCommand::PadUnplug);

    // "pad axis Left Y" lacks its value, and 40000 is beyond the 32767 accepted above.
    for (const char* line : {"pad", "pad plug now", "pad down", "pad down Z", "pad axis Left Y",
                             "pad axis Left Y 40000", "pad axis Nope 1", "pad shake"}) {
        EXPECT_FALSE(ParseScript(std::string(line) + "\n", "p.txt", c, error)) << line;
        EXPECT_EQ(error.rfind("p.txt:1: ", 0), 0u) << error;
    }
}

TEST(RunOptionsTest, HelpAndVersion) {
    RunOptions o;
    std::string error;
    const char* help[] = {"vantor", "--help"};
    ASSERT_TRUE(ParseRunOptions(2, help, o, error));
    EXPECT_TRUE(o.help);
    const char* version[] = {"vantor", "--version"};
    ASSERT_TRUE(ParseRunOptions(2, version, o, error));
    EXPECT_TRUE(o.version);
    // The same object was filled by the --help call before, so a false here shows that each parse
    // starts from fresh options.
    EXPECT_FALSE(o.help);
    EXPECT_NE(RunHelp().find("--script FILE"), std::string::npos);
}

TEST(RunOptionsTest, ParsesAndRejects) {
    const char* ok[] = {"vantor", "--headless", "-w", "--seed", "7", "--script", "a.txt", "--trace", "t.txt"};
    RunOptions o;
    std::string error;
    ASSERT_TRUE(ParseRunOptions(9, ok, o, error)) << error;
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(o.dt, 0.01); // the headless default
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.script, "a.txt");
    EXPECT_EQ(o.trace, "t.txt");
    // -w is not an error but is handed on together with the program name, whereas the misspelt
    // --headles below is refused.
    EXPECT_EQ(o.frameworkArgs, (std::vector<std::string>{"vantor", "-w"}));

    const char* real[] = {"vantor"};
    ASSERT_TRUE(ParseRunOptions(1, real, o, error));
    EXPECT_FALSE(o.headless);
    // 0 stands for the real clock and comes only from leaving the option out, since "--dt 0" is
    // refused below. The seed is back at 1 although the parse before set 7.
    EXPECT_EQ(o.dt, 0.0); // the real clock
    EXPECT_EQ(o.seed, 1u);

    const char* dt[] = {"vantor", "--dt", "0.02"};
    ASSERT_TRUE(ParseRunOptions(3, dt, o, error));
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    const char* smallest[] = {"vantor", "--dt", "0.001"}; // one millisecond: a tick every pass
    ASSERT_TRUE(ParseRunOptions(3, smallest, o, error));
    // The whole 32-bit range of seeds, on systems with a 32-bit long too.
    const char* largest[] = {"vantor", "--seed", "4294967295"};
    ASSERT_TRUE(ParseRunOptions(3, largest, o, error)) << error;
    EXPECT_EQ(o.seed, 4294967295u);
    const char* tooSmall[] = {"vantor", "--dt", "0.0005"};
    EXPECT_FALSE(ParseRunOptions(3, tooSmall, o, error));
    // The message has to tell the user the smallest step allowed.
    EXPECT_NE(error.find("0.001"), std::string::npos) << error;

    // 0.0009 lies just under the smallest step and 4294967296 just over the largest seed; the
    // twenty-digit seed does not even fit 64 bits.
    const std::vector<std::vector<const char*>> bad = {
        {"vantor", "--dt"},
        {"vantor", "--dt", "0"},
        {"vantor", "--dt", "abc"},
        {"vantor", "--dt", "-1"},
        {"vantor", "--dt", "0.0009"},
        {"vantor", "--seed", "x"},
        {"vantor", "--seed", "-1"},
        {"vantor", "--script"},
        {"vantor", "--headles"},
        {"vantor", "--trace"},
        {"vantor", "--seed", "4294967296"},
        {"vantor", "--seed", "99999999999999999999"},
    };
    // Each list has at least two words, so args[1] exists for the failure message.
    for (const auto& args : bad)
        EXPECT_FALSE(ParseRunOptions(static_cast<int>(args.size()), args.data(), o, error)) << args[1];
}

TEST(TraceLines, GameEventFormats) {
    auto event = [](int type, int p1) {
        tGameEvent e;
        e.type = type;
        e.p1 = p1;
        return e;
    };
    // The arguments are frame, event, score and level. The score appears only in the SCORE line
    // and the level only in the LEVEL_DONE line; the lines without p= all come from events whose
    // p1 is 0.
    EXPECT_EQ(Trace::FormatGameEvent(12, event(GE_SCORE, 5), 123, 1), "frame=12 event=SCORE p=5 score=123");
    EXPECT_EQ(Trace::FormatGameEvent(3, event(GE_PLAYER_DIED, 0), 0, 1), "frame=3 event=PLAYER_DIED");
    EXPECT_EQ(Trace::FormatGameEvent(3, event(GE_CHECKPOINT, 200), 0, 1), "frame=3 event=CHECKPOINT p=200");
    EXPECT_EQ(Trace::FormatGameEvent(3, event(GE_LEVEL_DONE, 0), 0, 2), "frame=3 event=LEVEL_DONE level=2");
    EXPECT_EQ(Trace::FormatGameEvent(3, event(GE_WEAPON_UP, 1), 0, 1), "frame=3 event=WEAPON_UP p=1");
    EXPECT_EQ(Trace::FormatGameEvent(3, event(GE_SPEED_UP, 0), 0, 1), "frame=3 event=SPEED_UP");
}
