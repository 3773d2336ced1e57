#pragma once
// Keystone2d: the framework with a drawing surface. It owns the two pages (a window page and a
// full-screen page) and switches between them, fills in the drawing steps of the main loop (the
// application's FrameUpdate and Render, the screenshot to "shot.igf", the console overlay with a
// font rasterised at run time, presenting), keeps a registry of named images, and is its own game
// state manager. Global events "App.ChangeState", "App.PushState", "App.PopState", "App.ShutDown"
// and "App.ToggleWindow" on the "GlobalQueue" change states and control the application.
//
// State objects travel in the events' first parameter, which is pointer-sized (GlobalEvent::p1 is
// an intptr_t), so a state's address is never cut to 32 bits.

#include "Common/Grafik/DirectXPage.h"
#include "Common/Grafik/Font.h"
#include "Common/Grafik/GDIPage.h"
#include "Common/Grafik/Image.h"
#include "Common/Grafik/Palette.h"
#include "framework/EventQueue.h"
#include "app/GameState.h"
#include "app/Keystone.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Nuvo::Gamebase {

class Keystone2d : public Keystone, public IGlobalEventListener, public KSGameStateManager {
  public:
    // Console glyphs: the system face, its height and weight, and the colours.
    static constexpr const char* kConsoleFace = "Arial";
    static constexpr int kConsoleFontHeight = 12;
    static constexpr int kConsoleFontWeight = 700;
    static constexpr uint32_t kConsoleShadow = 0x141414;

    Keystone2d();
    ~Keystone2d() override;

    // The process-wide 2D instance (the last one constructed that still exists).
    static Keystone2d* Instance2d();

    virtual void FrameUpdate(float dt) = 0;
    virtual void Render(Graphic::GFXPage& page) = 0;
    void Tick() override = 0;
    // The full-screen page in full screen, else the window page.
    virtual Graphic::GFXPage* GetPage();
    virtual void SetPalette(const Graphic::Palette& newPalette);
    // Window and pages; false when the window or the window page cannot be made.
    virtual bool Create2d(int width, int height, int depth, uint32_t createFlags);
    virtual platform::LResult WindowProc2d(platform::WindowHandle window, uint32_t message,
                                           platform::WParam wParam, platform::LParam lParam);

    void ResetDefaults() override;
    bool Shutdown() override;
    bool ToggleFullscreen() override;
    void HandleCommand(const std::vector<Token>& tokens, const std::string& line) override;

    // Global events of the "GlobalQueue".
    void HandleGlobalEvent(const GlobalEvent& event) override;

    // The registered image of that name, or the file of that name loaded and registered.
    Graphic::Image* LoadImage(const std::string& name);
    const std::map<std::string, Graphic::Image*>& Images() const { return images; }

    Graphic::GDIPage* GetWindowPage() { return windowPage; }
    Graphic::DirectXPage* GetFullscreenPage() { return fullscreenPage; }
    // The console glyphs, built at the first use (start-up and headless runs do without them).
    Graphic::Font* GetConsoleFont();
    int GetActualDepth() const { return actualDepth; }
    const std::string& GetScreenshotName() const { return screenshotName; }
    bool IsScreenshotPending() const { return screenshotPending != 0; }
    // The page as pixels (0x00RRGGBB), whatever its depth.
    bool CapturePage(std::vector<uint32_t>& pixels, int& width, int& height);

    // The page pixel under a point of the window's client area, through the rectangle the page is
    // shown in: the whole client area in a window, the page scaled and centred between black
    // borders in full screen. Points off that rectangle give positions off the page.
    void ClientToPage(int x, int y, int& pageX, int& pageY);

    // Both GUI and framework listeners answer HandleEvent; the application overrides its own.
    using Keystone::HandleEvent;
    using KSGameStateManager::HandleEvent;

  protected:
    // Builds the pages for the current mode on the existing window.
    bool CreatePages();
    void DeletePages();
    // The console glyphs: white with a dark shadow, cut from a temporary page.
    void BuildConsoleFont();
    // Writes the page to screenshotName when one is pending, and as PNG beside it.
    void WriteScreenshot();
    void WriteScreenshotPng();

    // Drawing steps of the loop.
    bool BeginFrame() override;
    void DrawFrame(float dt) override;
    void DrawConsole() override;
    void PresentFrame() override;
    void RequestScreenshot() override;

    static platform::LResult WindowProc2dEntry(void* object, platform::WindowHandle window, uint32_t message,
                                               platform::WParam wParam, platform::LParam lParam);

    std::map<std::string, Graphic::Image*> images;
    int imagesKeyword = 0;
    uint8_t actualDepth = 0;
    uint8_t requestedDepth = 0;
    std::string screenshotName;
    uint8_t screenshotPending = 0;
    int32_t eventChangeState = 0;
    int32_t eventPushState = 0;
    int32_t eventPopState = 0;
    int32_t eventShutDown = 0;
    int32_t eventToggleWindow = 0;
    Graphic::GDIPage* windowPage = nullptr;
    Graphic::DirectXPage* fullscreenPage = nullptr;
    Graphic::Palette palette;
    Graphic::Font* consoleFont = nullptr;
    // The page size asked for in Create2d.
    int pageWidth = 0;
    int pageHeight = 0;
};

} // namespace Nuvo::Gamebase
