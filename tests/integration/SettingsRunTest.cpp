// The player settings in settings.ini: written with their defaults at the first start, read at
// the next (volumes heard in the captured sound), kept within their bounds, and written back with
// every key the program does not know.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace ProgramRun;

namespace {

class SettingsRun : public ProgramFixture {
  protected:
    void SetUp() override {
        root = TestFolder("vantor_settings_");
        BuildProgram(root / "prog", root / "work", {"images", "sounds", "data", "tunara.so"});
    }

    // Replaces or adds `key`=`value` in the working folder's settings.ini.
    void Set(const std::string& key, const std::string& value) {
        std::string text = ReadFile(work / "settings.ini");
        const size_t at = text.find(key + "=");
        if (at == std::string::npos)
            text += key + "=" + value + "\r\n";
        else
            text.replace(at, text.find('\r', at) - at, key + "=" + value);
        WriteFile(work / "settings.ini", text);
    }

    // The loudest sample of a captured sound file (16-bit PCM after a 44-byte header).
    int Peak(const fs::path& wav) {
        const std::string bytes = ReadFile(wav);
        int peak = 0;
        for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
            const auto s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        return peak;
    }

    // A game with the fire key held, its sound captured into `folder`.
    int PlayAndCapture(const fs::path& folder) {
        fs::create_directories(folder);
        WriteFile(work / "s.txt", "wait 20\ntap P\nwait 10\ndown RControl\nwait 150\n");
        return ExitStatus("cd " + Quote(work.string()) + " && VANTOR_AUDIO_CAPTURE=" + Quote(folder.string()) + " " +
                          Quote(Binary().string()) + " --headless --script s.txt > out.txt 2> err.txt");
    }
};

} // namespace

TEST_F(SettingsRun, FirstStartWritesTheDefaults) {
    ASSERT_EQ(RunScript("wait 2\n"), 0) << Errors();
    auto settings = ReadSettings(work / "settings.ini");
    EXPECT_EQ(settings["Settings.MusicVolume"], "70");
    EXPECT_EQ(settings["Settings.EffectsVolume"], "100");
    EXPECT_EQ(settings["Settings.WindowScale"], "3");
    EXPECT_EQ(settings["Settings.FullScreen"], "0");
    // The frame cap is not written unless the player sets it.
    EXPECT_EQ(settings.count("Settings.FrameCap"), 0u);
}

TEST_F(SettingsRun, VolumesAreHeard) {
    ASSERT_EQ(RunScript("wait 2\n"), 0) << Errors();
    ASSERT_EQ(PlayAndCapture(root / "loud"), 0) << Errors();
    if (Peak(root / "loud" / "music.wav") == 0) GTEST_SKIP() << "no music module in this build";
    EXPECT_GT(Peak(root / "loud" / "effects.wav"), 1000);

    Set("Settings.MusicVolume", "0");
    Set("Settings.EffectsVolume", "0");
    ASSERT_EQ(PlayAndCapture(root / "quiet"), 0) << Errors();
    EXPECT_EQ(Peak(root / "quiet" / "music.wav"), 0);
    EXPECT_EQ(Peak(root / "quiet" / "effects.wav"), 0);
}

TEST_F(SettingsRun, OutOfRangeValuesAreBoundedAndUnknownKeysKept) {
    ASSERT_EQ(RunScript("wait 2\n"), 0) << Errors();
    struct Case {
        const char* key;
        const char* stored;
        const char* readBack;
    };
    const Case cases[] = {
        {"Settings.MusicVolume", "150", "100"}, {"Settings.EffectsVolume", "-3", "0"},
        {"Settings.WindowScale", "9", "6"},     {"Settings.MusicVolume", "loud", "70"},
        {"Settings.WindowScale", "0", "1"},     {"Settings.FullScreen", "7", "1"},
    };
    for (const Case& c : cases) {
        Set(c.key, c.stored);
        Set("Settings.FrameCap", "144");
        Set("Zz.Unknown", "a=b ");
        ASSERT_EQ(RunScript("wait 2\n"), 0) << Errors();
        auto settings = ReadSettings(work / "settings.ini");
        EXPECT_EQ(settings[c.key], c.readBack) << c.key << "=" << c.stored;
        EXPECT_EQ(settings["Settings.FrameCap"], "144");
        EXPECT_EQ(settings["Zz.Unknown"], "a=b ");
        Set(c.key, c.readBack);
        Set("Settings.FullScreen", "0");
    }
}

// A file as other editors write it: a byte-order mark, blanks around '=', a line far too long.
// Every key the player set survives the rewrite.
TEST_F(SettingsRun, AFileFromAnotherEditorKeepsThePlayersKeys) {
    WriteFile(work / "settings.ini", "\xEF\xBB\xBF" "Control.Fire=30\r\n" + std::string(10 << 20, 'z') +
                                         "\r\nSettings.MusicVolume = 40\r\nZz.Mine=kept\r\n");
    ASSERT_EQ(RunScript("wait 2\n"), 0) << Errors();
    auto settings = ReadSettings(work / "settings.ini");
    EXPECT_EQ(settings["Control.Fire"], "30");
    EXPECT_EQ(settings["Settings.MusicVolume"], "40");
    EXPECT_EQ(settings["Zz.Mine"], "kept");
    EXPECT_EQ(settings.count("\xEF\xBB\xBF" "Control.Fire"), 0u);
    EXPECT_NE(Errors().find("vantor: warning: settings.ini: line 2 is longer than"), std::string::npos) << Errors();
}

// Settings and screenshots that cannot be written are told on stderr, not only in the log.
TEST_F(SettingsRun, FilesThatCannotBeWrittenAreToldOnStderr) {
    // An installed game whose config folder is a file, and whose data folder is one too.
    fs::permissions(program, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    WriteFile(root / "config", "a file");
    WriteFile(root / "share", "a file");
    WriteFile(work / "s.txt", "wait 5\ntap F3\nwait 5\n");
    const int status = ExitStatus("cd " + Quote(work.string()) + " && XDG_CONFIG_HOME=" + Quote((root / "config").string()) +
                                  " XDG_DATA_HOME=" + Quote((root / "share").string()) + " " + Quote(Binary().string()) +
                                  " --headless --script s.txt > out.txt 2> err.txt");
    fs::permissions(program, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(status, 0);
    EXPECT_NE(Errors().find("vantor: warning: the settings file"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("could not be written; the changed settings are lost"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("vantor: warning: the screenshot"), std::string::npos) << Errors();
    EXPECT_FALSE(fs::exists(work / "settings.ini"));
}

// A closed terminal or kill ends a headless run as a close would: the settings are written.
TEST_F(SettingsRun, HangUpAndTerminateSaveTheSettings) {
    for (int signal : {SIGHUP, SIGTERM}) {
        fs::remove(work / "settings.ini");
        fs::remove(work / "rc.txt");
        fs::remove(work / "pid.txt");
        fs::remove(work / "t.txt");
        WriteFile(work / "s.txt", "wait 100000000\n");
        ASSERT_EQ(std::system(("cd " + Quote(work.string()) + " && { " + Quote(Binary().string()) +
                               " --headless --script s.txt --trace t.txt > out.txt 2> err.txt & echo $! > pid.txt; "
                               "wait $!; echo $? > rc.txt; } &")
                                  .c_str()),
                  0);
        auto until = [](const std::function<bool()>& done) {
            for (int i = 0; i < 600 && !done(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return done();
        };
        ASSERT_TRUE(until([&] { return ReadFile(work / "t.txt").find("state=GSMenu") != std::string::npos; }));
        ASSERT_TRUE(until([&] { return ReadFile(work / "pid.txt").find('\n') != std::string::npos; }));
        const pid_t pid = static_cast<pid_t>(std::atoi(ReadFile(work / "pid.txt").c_str()));
        ASSERT_GT(pid, 0);
        ::kill(pid, signal);
        ASSERT_TRUE(until([&] { return !ReadFile(work / "rc.txt").empty(); })) << signal;
        EXPECT_EQ(std::atoi(ReadFile(work / "rc.txt").c_str()), 0) << signal;
        EXPECT_TRUE(fs::exists(work / "settings.ini")) << signal;
    }
}
