#pragma once
// CVantor: the game's application object. It turns the 2D framework into this game: it owns the
// shared resources every state and unit draws with (the sprite sheet cut into sections, the tile
// set, the font, the sound effects, the music service), loads and saves the key bindings, drives
// the state stack each frame and opens the menu as the first state. One instance exists per
// program (the entry point's); states and units reach it through CVantor::Get().

#include "Common/Grafik/Font.h"
#include "Common/Grafik/Image.h"
#include "app/Keystone2d.h"
#include "game/GameHost.h"
#include "platform/Module.h"
#include "sound/XMusic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantor {
class ScriptRunner;
}

class CVantor : public Nuvo::Gamebase::Keystone2d, public Vantor::IGameHost {
  public:
    static constexpr const char* kTitle = "Vantor 1.2";
    static constexpr int kIconId = 101;
    static constexpr int kPageWidth = 160;
    static constexpr int kPageHeight = 100;
    static constexpr int kWindowWidth = 480;
    static constexpr int kWindowHeight = 300;
    static constexpr int kMusicVolume = 70;
    // The music module in the program folder, named as this platform names modules (tunara.dll,
    // tunara.so).
    static constexpr const char* kMusicModule = "tunara";
    static constexpr int kActionCount = 10;
    // Settings keys and default key codes of the ten player actions.
    static const char* const kActionKeys[kActionCount];
    static const int kActionDefaultKeys[kActionCount];
    // Each action also has a pad binding, kept by the input service as control
    // kPadControlBase + action and in the settings as the key code under "Pad.<action>".
    static constexpr int kPadControlBase = 10;
    static const char* const kPadActionKeys[kActionCount];
    static const int kPadDefaultKeys[kActionCount];
    // The settings file, beside the bindings: where it lives (UserFiles.h) and the player's own
    // settings in it.
    static constexpr const char* kSettingsFile = "settings.ini";
    struct PlayerSettings {
        int musicVolume = kMusicVolume; // "Settings.MusicVolume", 0-100
        int effectsVolume = 100;        // "Settings.EffectsVolume", 0-100
        int windowScale = 3;            // "Settings.WindowScale", 1-6: the window is 160x100 times this
        bool fullScreen = false;        // "Settings.FullScreen", 0 or 1: start in full screen
    };

    CVantor();
    ~CVantor() override;

    // The application object (the most recently constructed one that still exists).
    static CVantor* Get();

    bool OnInit() override;
    void OnExit() override;
    void FrameUpdate(float dt) override;
    void Render(Nuvo::Graphic::GFXPage& page) override;
    void Tick() override;
    bool Shutdown() override;
    // While the console is open the keyboard types into it: the states are not updated, and the
    // presses typed meanwhile are dropped when it closes.
    void ToggleConsole() override;
    bool HandleEvent(const Nuvo::Gamebase::KeystoneEvent& event) override;
    // WM_MAY_END writes the settings at once, as the exit would.
    platform::LResult WindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) override;
    bool HandleGuiEvent(const Nuvo::GUI::OutputEvent& event) override;
    using Keystone2d::HandleEvent;
    // Traces the state before it starts.
    bool PushState(State* state) override;

    // Replaces the music service by the module's (null: the silent service). Never returns null.
    Strata::XMusic* SwitchMusic(const char* moduleFile);
    // The window's client size, centred on the old window.
    void SetWindowSize(int width, int height);
    // Cuts sprite section `id` from the sprite sheet.
    void RegisterSection(int id, int x, int y, int w, int h);

    // IGameHost: what the play field uses.
    void PlaySound(Vantor::GameSound sound) override;
    void PlayMusic(const char* file) override;
    void StopMusic() override;
    bool ControlHeld(int control) override;
    bool ControlPressed(int control) override;
    bool ShiftDown() override;

    static std::string SettingsPath();
    const PlayerSettings& GetPlayerSettings() const { return playerSettings; }
    // The pad key bound to an action (0 when there is none, as on a backend without pads) and its
    // short text for the controls screen ("A", "LB", "D-LEFT", "STICK L").
    int PadVKey(int action);
    static std::string PadKeyText(int keyCode);
    // Binds an action to the key the player pressed on the controls screen: a pad key becomes its
    // pad binding, any other key its key binding. A pad control without a key code is refused.
    bool BindPressedKey(int action, int vkey);
    // Shakes the pads that can, strength 0-100.
    void RumblePads(int strength, int milliseconds);

    // A data file named by a relative path: the working folder's when it has one, else the
    // program folder's, so the game finds its files wherever it is started from.
    static std::string DataPath(const std::string& relative);
    // Loads a track (see DataPath) into the current music service and plays it looping.
    void PlayMusicFile(const std::string& relative);
    // The colour of the menu and options highlight bar: components 15, 15, 15 of a 5-5-5 page,
    // the same grey on every other depth (a 5-6-5 page would turn the raw components purple).
    static uint32_t HighlightColour(const Nuvo::Graphic::GFXPage& page);

    // Automation: the script played at every pass.
    void SetScript(Vantor::ScriptRunner* runner) { script = runner; }
    // The page as the last frame left it (console overlay included), kept while a script runs.
    bool LastFrame(std::vector<uint32_t>& pixels, int& width, int& height);
    // Headless speed: frames that neither a script's shot nor the screenshot key looks at are
    // updated but not drawn or presented (traces stay the same; only pictures cost).
    void SetSkipUnseenFrames(bool on) { skipUnseenFrames = on; }
    // The frame cap from the command line (0 none), which wins over Settings.FrameCap.
    void SetCommandLineFrameCap(int fps) { commandLineFrameCap = fps; }
    static constexpr const char* kFrameCapKey = "Settings.FrameCap";
    // Page coordinates to client coordinates of the window.
    void PageToClient(int& x, int& y);
    long PassCount() const { return passCount; }
    // Demos: the bound virtual keys of the actions to start with instead of those of settings.ini
    // (which is then neither read nor written), and the ones this run started with.
    void SetStartBindings(const std::vector<int32_t>* bindings) { startBindingsGiven = bindings; }
    const std::vector<int32_t>& StartBindings() const { return startBindings; }

    // The attract mode's demos (VantorDemoHost.cpp): the input service is replaced by one over
    // the demo's devices with the demo's bindings, and afterwards by one over the system's
    // devices with the player's bindings again, as BoundKeyCodes kept them.
    std::vector<int> BoundKeyCodes();
    bool StartDemoInput(const std::vector<int32_t>& bindings);
    bool RestoreInput(const std::vector<int>& keyCodes);
    // The frame clock of the states starts over, as at start-up.
    void RestartFrameClock() { wallClockStarted = false; }
    // Every state leaves; `first` (owned from here on) is the only one.
    void ReplaceStates(State* first);

    Strata::XMusic* GetMusic() const { return music; }
    Nuvo::Graphic::Font& GetFont() { return font; }
    bool UsesWallClock() const { return useWallClock; }
    float TotalTime() const { return totalTime; }

    // Members the states and units use.
    Nuvo::Graphic::Image objectSheet;
    Nuvo::Graphic::Font font;
    float totalTime = 0.0f;
    bool useWallClock = true;
    int soundBigExp = 0;
    int soundExpSmall = 0;
    int soundShot = 0;
    int soundExtra = 0;
    int soundLevelDone = 0;
    int soundDead = 0;
    Strata::XMusic* music = nullptr;
    platform::ModuleHandle musicModule = nullptr;

  protected:
    void OnPassStart() override;
    void EndRecordingAtItsLimit();
    void RemoveStaleSaves();
    void DrawFrame(float dt) override;
    void DrawConsole() override;
    void PresentFrame() override;
    // Stores the bound virtual keys of the ten actions in the application registry.
    void StoreBindings();
    // Stores the bindings and settings and writes the settings file (not for a played demo).
    void SaveSettings();
    void LoadBindings();
    // The player settings and pad bindings (VantorSettings.cpp).
    void ReadPlayerSettings();
    void StorePlayerSettings();
    // The pad bindings of settings.ini (or the defaults).
    void LoadPadBindings(bool fromSettings = true);
    void StorePadBindings();
    // The fixed pad keys of an action: the left sticks of both pads move.
    bool PadStickHeld(int control, bool pressedOnce);

    PlayerSettings playerSettings;
    // The frame cap: the command line's, else Settings.FrameCap as LoadBindings read it.
    void ApplyFrameCap();

  private:
    bool wallClockStarted = false;
    uint32_t lastWallTick = 0;
    bool bindingsLoaded = false;
    const std::vector<int32_t>* startBindingsGiven = nullptr;
    std::vector<int32_t> startBindings;
    long passCount = 0;
    Vantor::ScriptRunner* script = nullptr;
    bool frameDrawn = false;
    bool skipUnseenFrames = false;
    int commandLineFrameCap = -1;
    bool frameSkipped = false;
    // A windowed frame was drawn but not yet copied for LastFrame: the page still holds it.
    bool captureStale = false;
    std::vector<uint32_t> lastFrame;
    int lastFrameWidth = 0;
    int lastFrameHeight = 0;
};
