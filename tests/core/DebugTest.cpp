/*
 * Checks debug output on two levels: the free functions, which format a message and put a tag
 * before it, and DebugService, which routes messages by channel name to the viewer, to log.txt or
 * to both. DebugCapture collects the lines, so the tests can compare them although no viewer is
 * listening. The settings are shared by the whole process, so a test that changes them restores
 * them through a guard. The service tests set the program path to a fresh folder before each test,
 * which decides where log.txt is expected.
 */
#include "framework/Debug.h"
#include "framework/DebugService.h"
#include "framework/ProgramPath.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace Nuvo;

namespace {
// Restores the process-wide debug settings after a test changes them.
struct SettingsGuard {
    // Copies all settings when the guard is created, so it has to stand before the first change in
    // a test.
    DebugSettings saved = DebugSettings::Get();
    ~SettingsGuard() { DebugSettings::Get() = saved; }
};
} // namespace

TEST(Debug, LinesCarryPrefixesAndALineFeed) {
    DebugCapture capture;
    // Nothing listens in the test: every call reports false.
    EXPECT_FALSE(Warning("XFrameApp: Trying to change to unregistered state %s", "N"));
    EXPECT_FALSE(Error("code %d", 5));
    EXPECT_FALSE(DebugOutput("plain"));
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"[Warning]XFrameApp: Trying to change to unregistered state N\n",
                                        "[Error]code 5\n", "plain\n"}));
}

TEST(Debug, FlagsSwitchKindsOffAndPrefixComesFirst) {
    SettingsGuard guard;
    // The default is 11, the bits 8, 2 and 1. Assigning DEBUG_ERRORS below leaves errors as the
    // only kind that gets through.
    EXPECT_EQ(DebugSettings::Get().flags, 11u);
    DebugCapture capture;
    DebugSettings::Get().flags = DEBUG_ERRORS;
    EXPECT_FALSE(Warning("w"));
    EXPECT_FALSE(DebugOutput("d"));
    Error("e");
    DebugSettings::Get().prefix = "P:";
    Error("f");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"[Error]e\n", "P:[Error]f\n"}));
}

TEST(Debug, LongMessagesAreCutAtTheBufferLimits) {
    DebugCapture capture;
    // Longer than both limits. Plain output keeps 25000 characters, warnings and errors 4999. The
    // tag and the line feed are not counted, so the captured warning has 9 + 4999 + 1 = 5009
    // characters.
    std::string longText(30000, 'x');
    DebugOutput("%s", longText.c_str());
    Warning("%s", longText.c_str());
    Error("%s", longText.c_str());
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0], std::string(25000, 'x') + "\n");
    EXPECT_EQ(capture.Lines()[1], "[Warning]" + std::string(4999, 'x') + "\n");
    EXPECT_EQ(capture.Lines()[2], "[Error]" + std::string(4999, 'x') + "\n");
}

class DebugServiceTest : public ::testing::Test {
  protected:
    // The log is expected in dir itself, one level above the program's Release folder. The program
    // file does not have to exist.
    void SetUp() override { SetProgramExecutablePath(dir / "Release/vantor"); }
    void TearDown() override { SetProgramExecutablePath(""); }
    TempDir dir;
    DebugService logger;
};

TEST_F(DebugServiceTest, ChannelsStartOffAndRouteIndependently) {
    DebugCapture capture;
    EXPECT_FALSE(logger.IsViewerOutput("Input.General"));
    EXPECT_FALSE(logger.IsFileOutput("Input.General"));
    logger.Write("Input.General", "nothing");
    logger.Printf("Input.General", "nothing %d", 1);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));

    logger.SetViewerOutput("Input.Full", true);
    logger.Printf("Input.Full", "XBasicInput::Initialize %d", 3);
    // Write takes its text literally, so percent signs survive. Only Printf formats.
    logger.Write("Input.Full", "100% literal %s");
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"XBasicInput::Initialize 3\n", "100% literal %s\n"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
}

TEST_F(DebugServiceTest, FileOutputAppendsCrLfLinesAndPrintfNeedsTheViewerSwitch) {
    dir.Write("log.txt", "earlier\r\n");
    logger.SetFileOutput("XSoundBase", true);
    logger.Printf("XSoundBase", "not written %d", 1); // only the file output is on
    EXPECT_EQ(dir.Read("log.txt"), "earlier\r\n");
    logger.Write("XSoundBase", "one");
    logger.Write("XSoundBase", "two");
    EXPECT_EQ(dir.Read("log.txt"), "earlier\r\none\r\ntwo\r\n");

    logger.SetViewerOutput("XSoundBase", true);
    DebugCapture capture;
    // With both switches on, one call reaches both outputs: the viewer line ends in a line feed,
    // the file line in CR LF.
    logger.Printf("XSoundBase", "both %s", "ways");
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"both ways\n"});
    EXPECT_EQ(dir.Read("log.txt"), "earlier\r\none\r\ntwo\r\nboth ways\r\n");
}

TEST_F(DebugServiceTest, UnopenableLogFileIsSkipped) {
    std::filesystem::create_directory(dir / "log.txt"); // a folder where the file should be
    logger.SetFileOutput("c", true);
    logger.Write("c", "dropped");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "log.txt"));
}
