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
    // The music module in the program folder (this platform's name for the music DLL).
    static constexpr const char* kMusicModule = "tunara.so";
    static constexpr int kActionCount = 10;
    // Settings keys and default key codes of the ten player actions.
    static const char* const kActionKeys[kActionCount];
    static const int kActionDefaultKeys[kActionCount];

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

    // A data file named by a relative path: the working folder's when it has one, else the
    // program folder's, so the game finds its files wherever it is started from.
    static std::string DataPath(const std::string& relative);
    // Loads a track (see DataPath) into the current music service and plays it looping.
    void PlayMusicFile(const std::string& relative);
    // The colour of the menu and options highlight bar: components 15, 15, 15 of a 5-5-5 page,
    // the same grey on every other depth (a 5-6-5 page would turn the raw components purple).
    static uint32_t HighlightColour(const Nuvo::Graphic::GFXPage& page);

    // Automation: the script played at every pass, and the page as pixels (0x00RRGGBB).
    void SetScript(Vantor::ScriptRunner* runner) { script = runner; }
    bool CapturePage(std::vector<uint32_t>& pixels, int& width, int& height);
    // The page as the last frame left it (console overlay included), kept while a script runs.
    bool LastFrame(std::vector<uint32_t>& pixels, int& width, int& height) const;
    // Page coordinates to client coordinates of the window.
    void PageToClient(int& x, int& y);
    long PassCount() const { return passCount; }
    // Demos: the bound virtual keys of the actions to start with instead of those of settings.ini
    // (which is then neither read nor written), and the ones this run started with.
    void SetStartBindings(const std::vector<int32_t>* bindings) { startBindingsGiven = bindings; }
    const std::vector<int32_t>& StartBindings() const { return startBindings; }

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
    void DrawFrame(float dt) override;
    void PresentFrame() override;
    // Stores the bound virtual keys of the ten actions in the application registry.
    void StoreBindings();
    void LoadBindings();

  private:
    bool wallClockStarted = false;
    uint32_t lastWallTick = 0;
    bool bindingsLoaded = false;
    const std::vector<int32_t>* startBindingsGiven = nullptr;
    std::vector<int32_t> startBindings;
    long passCount = 0;
    Vantor::ScriptRunner* script = nullptr;
    bool frameDrawn = false;
    std::vector<uint32_t> lastFrame;
    int lastFrameWidth = 0;
    int lastFrameHeight = 0;
};
