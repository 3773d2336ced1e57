/*
 * Drives whole CVantor objects through start, frames and exit on the headless platform, and checks
 * what they leave behind: the music service, the state stack and settings.ini. The fixture gives
 * each test a virtual clock and a fresh temporary folder as working directory. Windows and the
 * service registered under "Music" belong to the process rather than to a test, so each test ends
 * by removing that service, and those that open a window destroy it if it still exists.
 */
#include "framework/Environment.h"
#include "game/Automation.h"
#include "game/GameData.h"
#include "game/Vantor.h"
#include "input/XBasicInput.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/headless/DisplayHeadless.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindowControl.h"
#include "sound/XNullMusic.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {

class Application : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SelectBackend(platform::Backend::Headless);
        platform::SetVirtualStep(0.01);
        platform::headless::DiscardMessages();
        platform::headless::ResetInput();
        Keystone::SetProcessCommandLine("vantor");
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/vantor_appobj_XXXXXX";
        folder = ::mkdtemp(tmpl);
        previous = std::filesystem::current_path();
        // From here on a relative name such as settings.ini lands in the temporary folder, apart
        // from other tests and the source tree.
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        // Leave the folder before deleting it, or the process would be left in a directory that no
        // longer exists.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        platform::headless::DiscardMessages();
    }
    // Returns the raw bytes of a file in the temporary folder, line ends included; a file that
    // cannot be opened gives an empty string.
    std::string Read(const std::string& name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string folder;
    std::filesystem::path previous;
};

} // namespace

TEST_F(Application, SwitchMusicFallsBackToTheSilentServiceEveryWay) {
    CVantor app;
    Environment& env = Environment::Instance();
    Strata::XMusic* silent = Strata::XNullMusic::Instance();
    // One application takes all four in turn, so each pass after the first also replaces the
    // silent service set by the pass before.
    const char* modules[] = {nullptr, "/no/such/module.so", NOEXPORT_MUSIC_MODULE, REFUSING_MUSIC_MODULE};
    for (const char* module : modules) {
        Strata::XMusic* music = app.SwitchMusic(module);
        EXPECT_EQ(music, silent) << (module ? module : "null");
        EXPECT_EQ(app.music, silent);
        EXPECT_EQ(app.musicModule, nullptr);
        EXPECT_EQ(env.GetService("Music"), silent);
        EXPECT_TRUE(music->SetVolume(70));
        EXPECT_TRUE(music->Play(true));
    }
    app.SwitchMusic(nullptr);
    env.RemoveService("Music");
}

TEST_F(Application, StartAndExitTwiceSavesTheBindingsAndLeavesNoState) {
    CVantor app;
    ASSERT_TRUE(app.OnInit());
    EXPECT_EQ(app.GetTitle(), "Vantor 1.2");
    ASSERT_EQ(app.GetStateCount(), 1);
    EXPECT_EQ(app.TopState()->name, "GSMenu");
    // The cast yields the address of the IGameHost part of the object, which need not equal the
    // address of the CVantor itself.
    EXPECT_EQ(GameData().host, static_cast<Vantor::IGameHost*>(&app));
    const platform::Rect client = platform::GetWindow().GetClientRect(app.GetWindowHandle());
    EXPECT_EQ(client.Width(), 480);
    EXPECT_EQ(client.Height(), 300);

    app.OnExit();
    EXPECT_EQ(app.GetStateCount(), 0);
    // Taken between the two exits, so that the second one can be compared with it byte for byte.
    const std::string first = Read("settings.ini");
    EXPECT_NE(first.find("Control.Fire="), std::string::npos);
    EXPECT_NE(first.find("Control.NextWeapon=17"), std::string::npos); // W: its scan code
    // The window's destruction and the end of the loop both run it.
    app.OnExit();
    EXPECT_EQ(Read("settings.ini"), first);
    EXPECT_EQ(app.music, Strata::XNullMusic::Instance());

    app.Shutdown();
    if (platform::GetWindow().IsWindow(app.GetWindowHandle()))
        platform::GetWindow().DestroyWindow(app.GetWindowHandle());
    Environment::Instance().RemoveService("Music");
}

TEST_F(Application, TSwitchesBetweenWallClockAndFrameTime) {
    CVantor app;
    ASSERT_TRUE(app.OnInit());
    Strata::XBasicInput* in = app.GetInput();
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(app.UsesWallClock());
    in->TaskRun(); // the first poll acquires the devices
    // One frame with key 20 (T) held or released. The poll has to come before FrameUpdate, which
    // otherwise would still see the key state of the previous frame.
    auto press = [&](bool down) {
        platform::headless::SetKey(20, down);
        in->TaskRun();
        app.FrameUpdate(0.01f);
    };
    press(true);
    EXPECT_FALSE(app.UsesWallClock());
    press(true); // still held: one press, one switch
    EXPECT_FALSE(app.UsesWallClock());
    // The release arms the key again: the next press counts as a new one and switches back to the
    // wall clock.
    press(false);
    press(true);
    EXPECT_TRUE(app.UsesWallClock());
    press(false);
    app.OnExit();
    app.Shutdown();
    if (platform::GetWindow().IsWindow(app.GetWindowHandle()))
        platform::GetWindow().DestroyWindow(app.GetWindowHandle());
    Environment::Instance().RemoveService("Music");
}

TEST_F(Application, DamagedBindingsFallBackToTheDefaults) {
    {
        // The inner block ends the stream's life, so the text is flushed to disk before OnInit
        // runs.
        std::ofstream out(folder + "/settings.ini", std::ios::binary);
        // 999999 and -3 are out of range and abc is no number, so these three must give defaults.
        // 17 and 0 are valid and stay, Control.Down is left out, and Other is a key the game does
        // not use.
        out << "Control.Fire=999999\r\nControl.Left=-3\r\nControl.Up=17\r\nControl.Weapon1=abc\r\n"
               "Control.Weapon2=0\r\nOther=kept\r\n";
    }
    CVantor app;
    ASSERT_TRUE(app.OnInit());
    Strata::XBasicInput* in = app.GetInput();
    ASSERT_NE(in, nullptr);
    // Defaults are named by key code and go through MapKeyToVKey before the comparison; the values
    // accepted from the file, 17 and 0, are compared as they stand.
    EXPECT_EQ(in->GetControlVKey(Vantor::CONTROL_FIRE), in->MapKeyToVKey(157));
    EXPECT_EQ(in->GetControlVKey(Vantor::CONTROL_LEFT), in->MapKeyToVKey(203));
    EXPECT_EQ(in->GetControlVKey(Vantor::CONTROL_UP), 17);
    // Missing or not a number: the default, so an empty or foreign settings.ini cannot unbind the ship.
    EXPECT_EQ(in->GetControlVKey(Vantor::CONTROL_DOWN), in->MapKeyToVKey(208));
    EXPECT_EQ(in->GetControlVKey(Vantor::CONTROL_WEAPON1), in->MapKeyToVKey(2));
    EXPECT_EQ(in->GetControlVKey(Vantor::CONTROL_WEAPON2), 0); // "No Key" chosen on purpose stays
    app.OnExit();
    const std::string saved = Read("settings.ini");
    // Saving must keep entries the game does not know, along with the bindings that were read.
    EXPECT_NE(saved.find("Other=kept"), std::string::npos);
    EXPECT_NE(saved.find("Control.Up=17"), std::string::npos);
    app.Shutdown();
    if (platform::GetWindow().IsWindow(app.GetWindowHandle()))
        platform::GetWindow().DestroyWindow(app.GetWindowHandle());
    Environment::Instance().RemoveService("Music");
}

namespace {
// A music service that counts the calls of its slot 10.
class CountingMusic : public Strata::XMusic {
  public:
    bool Initialize(Nuvo::IEnvironment*) override { return true; }
    bool Release() override { return true; }
    // The only method here that leaves a trace: each call adds one to slot10, which the loop test
    // expects to stay 0.
    bool Update() override {
        ++slot10;
        return true;
    }
    bool SetVolume(int) override { return true; }
    int GetVolume() override { return 0; }
    bool SetPosition(int) override { return false; }
    bool LoadMusic(const char*) override { return true; }
    bool Play(bool) override { return true; }
    void Stop() override {}
    bool Pause() override { return false; }
    bool Resume() override { return false; }
    bool IsPlaying() override { return false; }
    int slot10 = 0;
};

// The application with the counting music in place of the module's from start to exit.
class CountingApp : public CVantor {
  public:
    bool OnInit() override {
        // The base class runs first because the counter has to replace whatever music service it
        // has chosen.
        const bool ok = CVantor::OnInit();
        music = &counting;
        return ok;
    }
    void OnExit() override {
        // The silent service goes back in before the base exit code runs, so that code does not
        // work on the counter.
        music = Strata::XNullMusic::Instance();
        CVantor::OnExit();
    }
    CountingMusic counting;
};
} // namespace

// Slot 10 of the music interface has no fixed meaning, so no loop pass ever calls it.
TEST_F(Application, LoopPassesNeverCallTheMusicModulesSlot10) {
    std::vector<Vantor::ScriptCommand> commands;
    std::string error;
    // The wait gives the loop passes to make; without them a count of 0 would prove nothing.
    ASSERT_TRUE(Vantor::ParseScript("wait 40\n", "script", commands, error)) << error;
    // Declared before app and therefore destroyed after it, so the pointer given to SetScript
    // stays valid throughout.
    Vantor::ScriptRunner runner(commands, true);
    CountingApp app;
    app.SetScript(&runner);
    EXPECT_EQ(app.Run(), 0);
    app.SetScript(nullptr);
    EXPECT_EQ(app.counting.slot10, 0);
    if (platform::GetWindow().IsWindow(app.GetWindowHandle()))
        platform::GetWindow().DestroyWindow(app.GetWindowHandle());
    Environment::Instance().RemoveService("Music");
}
