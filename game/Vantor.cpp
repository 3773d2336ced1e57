#include "game/Vantor.h"

#include "framework/ContentWarning.h"
#include "framework/Debug.h"
#include "framework/Environment.h"
#include "framework/ProgramPath.h"
#include "framework/UserFiles.h"
#include "framework/WADFileSystem.h"
#include "game/Attract.h"
#include "game/Automation.h"
#include "game/DemoSession.h"
#include "game/GSMenu.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/SpriteSections.h"
#include "game/Trace.h"
#include "input/KeyCodes.h"
#include "input/XBasicInput.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Module.h"
#include "platform/InputJournal.h"
#include "platform/Window.h"
#include "sound/XNullMusic.h"
#include "sound/XSound.h"

#include <algorithm>
#include <cstdio>

using namespace Nuvo;
using namespace Nuvo::Gamebase;
using Nuvo::Graphic::GFXPage;
using Nuvo::Graphic::Image;

namespace {
CVantor* g_app = nullptr;
constexpr int kTileSize = 7;
constexpr uint32_t kSectionTransparent = 0xFF00FF;
} // namespace

const char* const CVantor::kActionKeys[kActionCount] = {
    "Control.Left",    "Control.Right",   "Control.Up",      "Control.Down",       "Control.Fire",
    "Control.Weapon1", "Control.Weapon2", "Control.Weapon3", "Control.PrevWeapon", "Control.NextWeapon",
};

const int CVantor::kActionDefaultKeys[kActionCount] = {203, 205, 200, 208, 157, 2, 3, 4, 16, 17};

CVantor::CVantor() {
    g_app = this;
}

CVantor::~CVantor() {
    if (GameData().host == this) GameData().host = nullptr;
    if (g_app == this) g_app = nullptr;
}

CVantor* CVantor::Get() {
    return g_app;
}

// ---- start-up ----

bool CVantor::OnInit() {
    if (title != kTitle) title = kTitle;
    iconId = kIconId;
    SetLockedFps(100);
    IO::CWADFileSystem::Instance().AddSourceFolder(MakePath(""));

    RemoveStaleSaves();
    ReadPlayerSettings();
    const uint32_t startFlags = playerSettings.fullScreen ? KS_START_FULLSCREEN : 0;
    if (!Create2d(kPageWidth, kPageHeight, 16, KS_CAPTION_FRAME | startFlags)) return false;
    SetWindowSize(kPageWidth * playerSettings.windowScale, kPageHeight * playerSettings.windowScale);

    // The tile set: 7x7 tiles row by row.
    {
        Image sheet;
        const std::string path = MakePath("images\\tiles.igf");
        const int perRow = sheet.Load(path.c_str()) ? sheet.GetWidth() / kTileSize : 0;
        if (perRow == 0) {
            ContentWarning("tile sheet %s missing, damaged or too small", path.c_str());
        } else {
            for (int i = 0; i < CGameData::kTileCount; ++i) {
                const int x = (i % perRow) * kTileSize, y = (i / perRow) * kTileSize;
                if (y + kTileSize > sheet.GetHeight()) {
                    ContentWarning("tile sheet %s holds only %d tiles", path.c_str(), i);
                    break;
                }
                Image* tile = sheet.GetSubImage(x, y, kTileSize, kTileSize);
                if (tile == nullptr) break;
                GameData().tiles[i] = *tile;
                delete tile;
            }
        }
    }

    SwitchMusic(MakePath(platform::ModuleFileName(kMusicModule)).c_str());
    music->SetVolume(playerSettings.musicVolume);

    LoadBindings();
    LoadPadBindings();
    Strata::GetSoundService()->SetTypeVolume(1, playerSettings.effectsVolume);
    ApplyFrameCap();

    soundBigExp = LoadSound("sounds\\bigexp.wav", 0);
    soundExpSmall = LoadSound("sounds\\expsmall.wav", 0);
    soundExtra = LoadSound("sounds\\extra.wav", 0);
    soundShot = LoadSound("sounds\\shot.wav", 0);
    soundLevelDone = LoadSound("sounds\\leveldone.wav", 0);
    soundDead = LoadSound("sounds\\dead.wav", 0);

    if (!objectSheet.Load(MakePath("images\\objects.igf").c_str()))
        ContentWarning("sprite sheet %s missing or damaged", MakePath("images\\objects.igf").c_str());
    if (!font.Load(MakePath("images\\font.igf").c_str()))
        ContentWarning("font %s missing or damaged", MakePath("images\\font.igf").c_str());

    for (int id = 0; id < Vantor::kSpriteSectionCount; ++id) {
        const Vantor::tSpriteSection& s = Vantor::kSpriteSections[id];
        RegisterSection(id, s.x, s.y, s.w, s.h);
    }

    GameData().host = this;
    PushState(new CGSMenu);
    return true;
}

void CVantor::LoadBindings() {
    Strata::XBasicInput* in = GetInput();
    if (in == nullptr) return;
    const bool given = startBindingsGiven != nullptr;
    const bool fromFile = !given && LoadText(SettingsPath());
    startBindings.clear();
    for (int action = 0; action < kActionCount; ++action) {
        int vkey = 0;
        if (given) {
            vkey = action < static_cast<int>(startBindingsGiven->size()) ? (*startBindingsGiven)[action] : -1;
            if (vkey < 0 || vkey >= in->VKeyCount()) vkey = in->MapKeyToVKey(kActionDefaultKeys[action]);
        } else if (fromFile) {
            vkey = GetInt(kActionKeys[action]);
            // A missing binding (an empty or foreign file of this name), one that is not a number,
            // or one that names no virtual key (a damaged file) falls back to the default.
            const bool readable = HasKey(kActionKeys[action]) && (vkey != 0 || GetString(kActionKeys[action]) == "0");
            if (!readable || vkey < 0 || vkey >= in->VKeyCount()) {
                Warning("CVantor: %s = \"%s\" is no key; using the default", kActionKeys[action],
                        GetString(kActionKeys[action]).c_str());
                vkey = in->MapKeyToVKey(kActionDefaultKeys[action]);
            }
        } else {
            vkey = in->MapKeyToVKey(kActionDefaultKeys[action]);
        }
        in->SetControlVKey(action, vkey);
        startBindings.push_back(vkey);
    }
    bindingsLoaded = true;
}

void CVantor::ApplyFrameCap() {
    if (commandLineFrameCap >= 0) {
        SetFrameCap(commandLineFrameCap);
        return;
    }
    if (!HasKey(kFrameCapKey)) return;
    int fps = GetInt(kFrameCapKey);
    // A value out of range (a hand-edited file) is brought to the nearest one that is allowed.
    const int wanted = fps;
    if (fps < 0) fps = 0;
    if (fps > 0 && fps < Vantor::kMinFrameCap) fps = Vantor::kMinFrameCap;
    if (fps > Vantor::kMaxFrameCap) fps = Vantor::kMaxFrameCap;
    if (fps != wanted || std::to_string(wanted) != GetString(kFrameCapKey))
        Warning("CVantor: %s = %s is not 0 or %d to %d; using %d", kFrameCapKey, GetString(kFrameCapKey).c_str(),
                Vantor::kMinFrameCap, Vantor::kMaxFrameCap, fps);
    SetFrameCap(fps);
}

void CVantor::RegisterSection(int id, int x, int y, int w, int h) {
    Image* section = GameData().Section(id);
    if (section == nullptr) return;
    if (objectSheet.GetData() == nullptr || x < 0 || y < 0 || x + w > objectSheet.GetWidth() ||
        y + h > objectSheet.GetHeight()) {
        Warning("CVantor::RegisterSection section %d lies outside the sprite sheet", id);
        return;
    }
    Image* cut = objectSheet.GetSubImage(x, y, w, h);
    if (cut == nullptr) return;
    *section = *cut;
    delete cut;
    section->SetTransparentColor(kSectionTransparent);
    section->Compress(true);
}

// ---- shutdown ----

void CVantor::StoreBindings() {
    Strata::XBasicInput* in = GetInput();
    if (in == nullptr || !bindingsLoaded) return;
    for (int action = 0; action < kActionCount; ++action)
        SetInt(kActionKeys[action], in->GetControlVKey(action));
    StorePadBindings();
    StorePlayerSettings();
}

bool CVantor::Shutdown() {
    // The input service goes with the framework's shutdown, which can come before OnExit (a quit
    // ends the loop through Shutdown): keep the bindings first, the player's and not those of an
    // attract-mode demo.
    Vantor::Attract::Stop(*this);
    StoreBindings();
    return Keystone2d::Shutdown();
}

void CVantor::SaveSettings() {
    StoreBindings();
    // A played demo brings its own bindings: the file keeps the player's.
    if (bindingsLoaded && startBindingsGiven == nullptr) {
        const std::string path = SettingsPath();
        if (path.empty())
            ContentWarning("the settings cannot be kept: no folder for them (the program folder is read-only "
                           "and there is no home folder)");
        else if (!SaveText(path))
            ContentWarning("the settings file %s could not be written; the changed settings are lost", path.c_str());
    }
}

platform::LResult CVantor::WindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam) {
    // While an attract-mode demo plays, the input holds the demo's bindings, not the player's.
    if (message == platform::WM_MAY_END && !Vantor::Attract::PlayingDemo()) SaveSettings();
    return Keystone2d::WindowProc(window, message, wParam, lParam);
}

void CVantor::OnExit() {
    Vantor::Attract::Stop(*this);
    SaveSettings();
    if (music != nullptr) {
        music->Release();
        if (Environment::Instance().GetService("Music") == music)
            Environment::Instance().RemoveService("Music");
    }
    if (musicModule != nullptr) {
        platform::UnloadModule(musicModule);
        musicModule = nullptr;
    }
    // States still running after this only find the silent service.
    music = Strata::XNullMusic::Instance();
    while (GetStateCount() > 0)
        PopState();
}

// ---- per frame ----

void CVantor::FrameUpdate(float dt) {
    totalTime += dt;
    const uint32_t now = platform::TickCount();
    if (!wallClockStarted) {
        wallClockStarted = true;
        lastWallTick = now;
    }
    const uint32_t elapsed = now - lastWallTick;
    lastWallTick = now;
    // Keys typed into the console are not meant for the game.
    if (flags & KS_CONSOLE_OPEN) return;
    UpdateStates(useWallClock ? static_cast<float>(elapsed) * 0.001f : dt);
    if (input != nullptr && input->ReleasedKeyPressed(Strata::KEY_T)) useWallClock = !useWallClock;
}

void CVantor::ToggleConsole() {
    Keystone2d::ToggleConsole();
    if ((flags & KS_CONSOLE_OPEN) == 0 && input != nullptr) {
        for (int vkey = 1; vkey < input->VKeyCount(); ++vkey)
            input->ReleasedVKeyPressed(vkey);
    }
}

void CVantor::Render(GFXPage& page) {
    page.Box(0, 0, page.GetWidth() - 1, page.GetHeight() - 1, 0);
    // A copy: a state's draw never changes the stack, but stay safe if one does.
    const std::list<State*> states = stack;
    for (State* state : states)
        state->Render(page);
}

void CVantor::Tick() {
    if (flags & KS_CONSOLE_OPEN) return;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->inactive == 0) {
            (*it)->Tick();
            return;
        }
    }
}

bool CVantor::HandleEvent(const KeystoneEvent&) {
    return false;
}

bool CVantor::HandleGuiEvent(const GUI::OutputEvent& event) {
    Keystone2d::HandleGuiEvent(event);
    return false;
}

bool CVantor::PushState(State* state) {
    if (state == nullptr) return false;
    Vantor::Trace::State(state->name);
    return Keystone2d::PushState(state);
}

void CVantor::OnPassStart() {
    ++passCount;
    Vantor::Trace::SetFrame(passCount);
    // The attract mode starts and ends its demos here, before the journal's pass begins.
    Vantor::Attract::OnPassStart(*this);
    platform::journal::BeginPass();
    // A demo played past its end closes the window; should the close not end the run, quit.
    if (platform::journal::PassesBeyondEnd() > 50) Quit();
    EndRecordingAtItsLimit();
    if (script != nullptr) script->OnPass(*this);
}

// A demo holds a bounded number of passes. A recording that comes near it is closed as the player
// would close the window: the close is part of the demo, so the file plays back to the same end.
// Should the close not end the run, it ends at the last pass a demo can hold (played back alike).
void CVantor::EndRecordingAtItsLimit() {
    namespace journal = platform::journal;
    if (!journal::Recording() && !journal::Playing()) return;
    const uint64_t limit = Vantor::RecordingPassLimit();
    const uint64_t pass = journal::PassIndex();
    const uint64_t margin = std::min<uint64_t>(1000, limit / 2);
    if (journal::Recording() && pass + margin == limit) {
        std::fprintf(stderr,
                     "vantor: the recording reached the longest demo (%llu loop passes); the run ends here "
                     "and the demo is kept\n",
                     static_cast<unsigned long long>(limit));
        platform::WindowHandle handle = GetWindowHandle();
        if (handle != nullptr && platform::GetWindow().IsWindow(handle))
            journal::PostInputMessage(handle, platform::WM_CLOSE, 0, 0);
    }
    if (pass + 1 >= limit) Quit();
}

// ---- music ----

Strata::XMusic* CVantor::SwitchMusic(const char* moduleFile) {
    DebugOutput("SwitchMusic %s", moduleFile != nullptr ? moduleFile : "(null)");
    Environment& env = Environment::Instance();
    if (music != nullptr) music->Release();
    env.RemoveService("Music");
    music = nullptr;
    if (musicModule != nullptr) {
        platform::UnloadModule(musicModule);
        musicModule = nullptr;
    }
    auto silent = [&]() -> Strata::XMusic* {
        music = Strata::XNullMusic::Instance();
        platform::WindowHandle handle = GetWindowHandle();
        if (handle != nullptr && platform::GetWindow().IsWindow(handle))
            platform::GetWindow().Invalidate(handle, false);
        env.SetService("Music", music);
        return music;
    };
    if (moduleFile == nullptr) return silent();

    std::string why;
    musicModule = platform::LoadModule(moduleFile, &why);
    if (musicModule == nullptr) {
        DebugOutput("SwitchMusic: %s not loaded (%s)", moduleFile, why.c_str());
        ContentWarning("music module %s not loaded (%s); music is silent", moduleFile, why.c_str());
        return silent();
    }
    auto getInterface = reinterpret_cast<Strata::GetInterfaceFn>(
        platform::FindSymbol(musicModule, Strata::MusicModuleExport));
    Strata::XMusic* fromModule = getInterface != nullptr ? getInterface() : nullptr;
    if (fromModule == nullptr) {
        ContentWarning("music module %s has no music interface; music is silent", moduleFile);
        platform::UnloadModule(musicModule);
        musicModule = nullptr;
        return silent();
    }
    music = fromModule;
    env.SetService("Music", music);
    if (!music->Initialize(&env)) return SwitchMusic(nullptr);
    return music;
}

std::string CVantor::DataPath(const std::string& relative) {
    if (platform::FileExists(relative)) return relative;
    return ::MakePath(relative);
}

uint32_t CVantor::HighlightColour(const GFXPage& page) {
    return page.GetDepth() == 15 ? page.PackColor(15, 15, 15, 0) : page.MapColor(0xFF7B7B7B);
}

void CVantor::PlayMusicFile(const std::string& relative) {
    if (music == nullptr) return;
    music->LoadMusic(DataPath(relative).c_str());
    music->Play(true);
}

// ---- files ----

// Saves cut short (a killed program) leave their hidden new files beside the level files: those of
// this program's own pattern that are older than a save could take are removed at the start.
void CVantor::RemoveStaleSaves() {
    constexpr int kStaleSeconds = 600;
    const std::string userData = Nuvo::UserDataFolder();
    for (int n = 1; n <= 4; ++n) {
        const std::string name = CLevel::LevelName(n);
        platform::RemoveStaleReplacements(MakePath(name), kStaleSeconds);
        if (!userData.empty()) platform::RemoveStaleReplacements(userData + "\\" + name, kStaleSeconds);
    }
}

// ---- window size ----

void CVantor::SetWindowSize(int width, int height) {
    if (IsFullscreen()) {
        // Full screen stays as it is: the window that Alt+Enter returns to takes the size, centred
        // on the screen with its frame.
        displaySettings.SetInt("windowed_resx", width);
        displaySettings.SetInt("windowed_resy", height);
        platform::Window& pw = platform::GetWindow();
        const int outerW = width + 2 * pw.GetSystemMetric(platform::SM_CXDLGFRAME);
        const int outerH =
            height + 2 * pw.GetSystemMetric(platform::SM_CYDLGFRAME) + pw.GetSystemMetric(platform::SM_CYCAPTION);
        const int left = (pw.GetSystemMetric(platform::SM_CXSCREEN) - outerW) / 2;
        const int top = (pw.GetSystemMetric(platform::SM_CYSCREEN) - outerH) / 2;
        windowPlacement.length = 44;
        windowPlacement.showCommand = platform::SW_SHOW;
        windowPlacement.normalPosition = platform::Rect{left, top, left + outerW, top + outerH};
        return;
    }
    displaySettings.SetInt("resx", width);
    displaySettings.SetInt("resy", height);
    displaySettings.SetInt("windowed_resx", width);
    displaySettings.SetInt("windowed_resy", height);
    platform::WindowHandle handle = GetWindowHandle();
    platform::Window& pw = platform::GetWindow();
    if (handle == nullptr || !pw.IsWindow(handle)) return;
    const platform::Rect old = pw.GetWindowRect(handle);
    platform::Rect wanted{old.left, old.top, old.left + width, old.top + height};
    wanted = pw.AdjustWindowRect(wanted, pw.GetStyle(handle), platform::WS_EX_CLIENTEDGE);
    const int left = old.left + (old.Width() - wanted.Width()) / 2;
    const int top = old.top + (old.Height() - wanted.Height()) / 2;
    pw.SetWindowPos(handle, left, top, wanted.Width(), wanted.Height(), platform::SWP_NOZORDER);
    pw.Invalidate(handle, false);
}

// ---- the play field's host ----

void CVantor::PlaySound(Vantor::GameSound sound) {
    int id = 0;
    switch (sound) {
    case Vantor::SOUND_BIGEXP:
        id = soundBigExp;
        break;
    case Vantor::SOUND_EXPSMALL:
        id = soundExpSmall;
        break;
    case Vantor::SOUND_SHOT:
        id = soundShot;
        break;
    case Vantor::SOUND_EXTRA:
        id = soundExtra;
        break;
    case Vantor::SOUND_LEVELDONE:
        id = soundLevelDone;
        break;
    case Vantor::SOUND_DEAD:
        id = soundDead;
        break;
    }
    Strata::GetSoundService()->Play(id, 0);
    // The pads feel the ship's loss and the big explosions.
    if (sound == Vantor::SOUND_DEAD) RumblePads(80, 400);
    if (sound == Vantor::SOUND_BIGEXP) RumblePads(50, 250);
}

void CVantor::PlayMusic(const char* file) {
    if (file != nullptr) PlayMusicFile(file);
}

void CVantor::StopMusic() {
    if (music != nullptr) music->Stop();
}

// An action answers to its key, its pad binding and, for moving, the pads' left sticks. Every one
// is asked, so that a press of any of them is taken.
bool CVantor::ControlHeld(int control) {
    if (input == nullptr) return false;
    const bool key = input->VKeyPressed(input->GetControlVKey(control));
    const int pad = PadVKey(control);
    const bool padKey = pad != 0 && input->VKeyPressed(pad);
    return PadStickHeld(control, false) || key || padKey;
}

bool CVantor::ControlPressed(int control) {
    if (input == nullptr) return false;
    const bool key = input->ReleasedVKeyPressed(input->GetControlVKey(control));
    const int pad = PadVKey(control);
    const bool padKey = pad != 0 && input->ReleasedVKeyPressed(pad);
    return PadStickHeld(control, true) || key || padKey;
}

bool CVantor::ShiftDown() {
    return input != nullptr && input->ShiftPressed();
}

// ---- automation ----

void CVantor::DrawFrame(float dt) {
    frameSkipped = skipUnseenFrames && !fullscreen && !IsScreenshotPending() &&
                   (script == nullptr || !script->ShotDue());
    if (frameSkipped) {
        // The states still move on exactly as in a drawn frame; drawing changes nothing else.
        FrameUpdate(dt);
        return;
    }
    Keystone2d::DrawFrame(dt);
    frameDrawn = true;
}

void CVantor::DrawConsole() {
    if (!frameSkipped) Keystone2d::DrawConsole();
}

void CVantor::PresentFrame() {
    if (frameSkipped) {
        // Nothing new to show: the window keeps the last frame that was drawn.
        frameSkipped = false;
        return;
    }
    if (script != nullptr && frameDrawn) {
        // A full-screen page is captured now, while it is still locked and before its buffers are
        // swapped; a window's page keeps the frame, so it is copied only when a shot asks for it.
        if (fullscreen) {
            CapturePage(lastFrame, lastFrameWidth, lastFrameHeight);
            captureStale = false;
        } else {
            captureStale = true;
        }
    }
    frameDrawn = false;
    Keystone2d::PresentFrame();
}

bool CVantor::LastFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (captureStale && CapturePage(lastFrame, lastFrameWidth, lastFrameHeight)) captureStale = false;
    if (lastFrame.empty()) return false;
    pixels = lastFrame;
    width = lastFrameWidth;
    height = lastFrameHeight;
    return true;
}

void CVantor::PageToClient(int& x, int& y) {
    GFXPage* page = GetPage();
    platform::WindowHandle handle = GetWindowHandle();
    if (page == nullptr || handle == nullptr || page->GetWidth() <= 0 || page->GetHeight() <= 0) return;
    const platform::Rect client = platform::GetWindow().GetClientRect(handle);
    // The centre of the client pixels that show page pixel (x, y).
    x = (2 * x + 1) * client.Width() / (2 * page->GetWidth());
    y = (2 * y + 1) * client.Height() / (2 * page->GetHeight());
}
