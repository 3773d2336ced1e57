/*
 * Draws and shows the application's frames on one of two pages, a window page or a full-screen
 * page, chosen by the inherited fullscreen flag. CreatePages builds the page for the current mode
 * and is run again by start-up, the full-screen toggle and a resize, so page pointers do not
 * outlive those calls and GetPage is asked afresh. In a loop pass BeginFrame locks the full-screen
 * page, DrawFrame updates, renders and takes a pending screenshot, DrawConsole adds the overlay,
 * and PresentFrame unlocks and shows the result. Window messages arrive through a subclass handler
 * added after the window exists, and global queue events change game states, quit or toggle the
 * mode. The display settings carry the current, windowed and full-screen sizes between these
 * steps.
 */
#include "app/Keystone2d.h"

#include "framework/ContentWarning.h"

#include "framework/Debug.h"
#include "framework/Environment.h"
#include "framework/UserFiles.h"
#include "framework/WADFileSystem.h"
#include "platform/Clock.h"
#include "platform/PngFile.h"
#include "platform/Stretch.h"
#include "platform/TextRaster.h"

#include <algorithm>

namespace Nuvo::Gamebase {

using namespace platform;
using Graphic::DirectXPage;
using Graphic::GDIPage;
using Graphic::GFXPage;
using Graphic::Image;

namespace {
// Set by the constructor and cleared by the destructor only while it still points to that object,
// so destroying an older instance leaves a newer one reachable.
Keystone2d* g_instance2d = nullptr;

// Window style bits: what a full-screen window drops and what a windowed frame adds.
constexpr uint32_t kFullscreenStyleMask = 0x7F37FFFF;
constexpr uint32_t kCaptionFrameStyle = 0x80CA0000;
constexpr uint32_t kPlainFrameStyle = 0x80020000;

// The temporary page the console glyphs are drawn on.
constexpr int kGlyphPageWidth = 640;
constexpr int kGlyphPageHeight = 480;
} // namespace

Keystone2d* Keystone2d::Instance2d() {
    return g_instance2d;
}

// The event ids stored here are what HandleGlobalEvent compares with, so they are registered
// before the object starts to listen.
Keystone2d::Keystone2d() {
    g_instance2d = this;
    imagesKeyword = tokenizer.AddKeyword("images");
    EventQueue& queue = EventQueue::Instance();
    eventChangeState = queue.RegisterEvent("App.ChangeState");
    eventPushState = queue.RegisterEvent("App.PushState");
    eventPopState = queue.RegisterEvent("App.PopState");
    eventShutDown = queue.RegisterEvent("App.ShutDown");
    eventToggleWindow = queue.RegisterEvent("App.ToggleWindow");
    Environment::Instance().SetService("Application", this);
    queue.AddListener(this);
}

Keystone2d::~Keystone2d() {
    EventQueue& queue = EventQueue::Instance();
    queue.RemoveListener(this);
    queue.UnregisterEvent(eventChangeState);
    queue.UnregisterEvent(eventPushState);
    queue.UnregisterEvent(eventPopState);
    queue.UnregisterEvent(eventShutDown);
    queue.UnregisterEvent(eventToggleWindow);
    Environment& env = Environment::Instance();
    // The service entry is removed only if it is still this object. The cast matters because with
    // several base classes the IService part may have another address than the object itself.
    if (env.GetService("Application") == static_cast<IService*>(this)) env.RemoveService("Application");
    // The registry owns its images, so pointers returned by LoadImage end with this object.
    for (auto& [key, image] : images)
        delete image;
    images.clear();
    delete consoleFont;
    consoleFont = nullptr;
    DeletePages();
    if (g_instance2d == this) g_instance2d = nullptr;
}

// ---- pages ----

GFXPage* Keystone2d::GetPage() {
    // May be null, for example after DeletePages or before Create2d, so callers test the result.
    if (fullscreen) return fullscreenPage;
    return windowPage;
}

// The copy kept in the member outlives the pages: a toggle or resize builds new ones and, at
// depths up to 8, gives them this palette again.
void Keystone2d::SetPalette(const Graphic::Palette& newPalette) {
    palette = newPalette;
    if (windowPage) windowPage->SetPalette(palette);
    if (fullscreenPage) fullscreenPage->SetPalette(palette);
}

// Resetting the pointers makes repeated calls harmless; the destroy message, Shutdown and the
// destructor may each come here for the same object.
void Keystone2d::DeletePages() {
    delete windowPage;
    windowPage = nullptr;
    delete fullscreenPage;
    fullscreenPage = nullptr;
}

bool Keystone2d::Create2d(int width, int height, int depth, uint32_t createFlags) {
    DeletePages();
    // The requested depth and size are stored first because CreatePages starts from them, now and
    // at each later rebuild.
    requestedDepth = static_cast<uint8_t>(depth);
    pageWidth = width;
    pageHeight = height;
    if (!Create(width, height, depth, createFlags)) return false;
    // The handler goes in once Create has succeeded, so it does not see messages sent while Create
    // is running.
    subclassManager.AddHandler("Keystone2d", this, &Keystone2d::WindowProc2dEntry);
    // Without a page the window is of no use: it is destroyed if it still exists, and the stored
    // handle is cleared so that later calls do not use it.
    if (!CreatePages()) {
        WindowHandle handle = GetWindowHandle();
        if (handle != nullptr && GetWindow().IsWindow(handle)) GetWindow().DestroyWindow(handle);
        window.SetWindowHandle(nullptr);
        return false;
    }
    return true;
}

bool Keystone2d::CreatePages() {
    Window& pw = GetWindow();
    WindowHandle handle = GetWindowHandle();
    LocalRegistry& ds = displaySettings;
    // Each rebuild starts again from the requested depth, so a substitute depth from an earlier
    // attempt does not stick.
    actualDepth = requestedDepth;
    bool result = false;

    if (fullscreen) {
        // A width of -1 counts as not set, and then both dimensions are replaced, whatever height
        // was stored.
        if (ds.GetInt("fs_resx") == -1) {
            ds.SetInt("fs_resx", 640);
            ds.SetInt("fs_resy", 480);
        }
        // The mask clears the bits 0x80C80000. Of the caption frame's 0x80CA0000 only 0x00020000
        // is left, and the windowed branch puts the others back with its OR.
        if (handle != nullptr) pw.SetStyle(handle, pw.GetStyle(handle) & kFullscreenStyleMask);
        delete fullscreenPage;
        fullscreenPage = new DirectXPage;
        const int fsx = ds.GetInt("fs_resx");
        const int fsy = ds.GetInt("fs_resy");
        bool ok = fullscreenPage->Create(handle, fsx, fsy, actualDepth);
        if (!ok && (actualDepth == 24 || actualDepth == 32)) {
            // Swaps the two true-colour depths for a second try: 56 - 24 = 32 and 56 - 32 = 24.
            actualDepth = static_cast<uint8_t>(56 - actualDepth);
            ok = fullscreenPage->Create(handle, fsx, fsy, actualDepth);
            if (!ok) actualDepth = requestedDepth;
        }
        if (ok) {
            // The windowed size must be saved before resx and resy are overwritten with the
            // full-screen size, or the way back to a window would lose it.
            ds.SetInt("windowed_resx", ds.GetInt("resx"));
            ds.SetInt("windowed_resy", ds.GetInt("resy"));
            ds.SetInt("resx", fsx);
            ds.SetInt("resy", fsy);
            result = true;
        } else {
            // Full screen is not available: continue in a window.
            fullscreen = 0;
        }
    }

    // Tested again instead of using an else, because a failed full-screen attempt has just cleared
    // the flag and goes on here.
    if (!fullscreen) {
        ds.SetInt("resx", ds.GetInt("windowed_resx"));
        ds.SetInt("resy", ds.GetInt("windowed_resy"));
        // The page keeps the size the application asked for; only a resizable frame makes the
        // page follow the window's client size.
        int w = pageWidth, h = pageHeight;
        if ((flags & KS_RESIZABLE_FRAME) || w <= 0 || h <= 0) {
            w = ds.GetInt("resx");
            h = ds.GetInt("resy");
        }
        delete windowPage;
        windowPage = new GDIPage;
        result = windowPage->Create(handle, w, h, actualDepth);
        // The page may report another depth than the one asked for, and later palette decisions
        // depend on the real one.
        if (result) actualDepth = static_cast<uint8_t>(windowPage->GetDepth());
        if (handle != nullptr) {
            const uint32_t add = (flags & KS_CAPTION_FRAME) ? kCaptionFrameStyle : kPlainFrameStyle;
            pw.SetStyle(handle, pw.GetStyle(handle) | add);
            // The zeros are ignored because of the no-move and no-size flags. The call is there
            // for SWP_FRAMECHANGED, as Windows does not apply changed frame styles until it is
            // told to recalculate the frame.
            pw.SetWindowPos(handle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        }
    }
    return result;
}

Graphic::Font* Keystone2d::GetConsoleFont() {
    // Waits for a page because the glyphs are made in the page's depth. With no page the result is
    // null and a later call tries again.
    if (consoleFont == nullptr && GetPage() != nullptr) BuildConsoleFont();
    return consoleFont;
}

void Keystone2d::BuildConsoleFont() {
    GFXPage* page = GetPage();
    const int depth = page != nullptr ? page->GetDepth() : 16;
    GDIPage glyphPage;
    // Assigned before the steps that can fail, so after a failure an empty font remains and
    // GetConsoleFont does not repeat the attempt in every frame.
    consoleFont = new Graphic::Font;
    if (!glyphPage.Create(GetWindowHandle(), kGlyphPageWidth, kGlyphPageHeight, depth)) return;
    TextRaster raster;
    if (!raster.Open(kConsoleFace, kConsoleFontHeight, kConsoleFontWeight)) {
        Warning("Keystone2d: no font for the console");
        return;
    }
    const TextTarget target = glyphPage.GetDC();
    for (int code = 1; code <= 255; ++code) {
        const std::string text(1, static_cast<char>(code));
        // A white glyph with its dark shadow to the lower right, on black.
        raster.Draw(target, 0, 0, text, kConsoleShadow, true, 0);
        raster.Draw(target, 1, 1, text, kConsoleShadow, true, 0);
        // Drawn last so that the white strokes cover the shadow passes where they overlap.
        raster.Draw(target, 0, 0, text, 0xFFFFFF, false);
        const TextExtent extent = raster.MeasureChar(static_cast<uint8_t>(code));
        if (extent.width <= 0 || extent.height <= 0) continue;
        // The glyph is cut from the page corner at the measured size, so shadow pixels outside
        // that extent are dropped.
        Image* glyph = new Image(extent.width, extent.height, glyphPage.GetDepth());
        if (!glyph->CopyFromPage(&glyphPage, 0, 0)) {
            delete glyph;
            continue;
        }
        consoleFont->SetGlyph(static_cast<uint32_t>(code), glyph);
    }
}

void Keystone2d::ClientToPage(int x, int y, int& pageX, int& pageY) {
    // The outputs start as the unchanged client position, which is what the caller gets when there
    // is no page, no window or an empty rectangle.
    pageX = x;
    pageY = y;
    Graphic::GFXPage* page = GetPage();
    platform::WindowHandle handle = GetWindowHandle();
    platform::Window& pw = platform::GetWindow();
    if (page == nullptr || handle == nullptr || !pw.IsWindow(handle)) return;
    const int w = page->GetWidth(), h = page->GetHeight();
    const platform::Rect client = pw.GetClientRect(handle);
    const platform::Rect shown =
        fullscreen ? platform::FitRect(w, h, client.Width(), client.Height()) : client;
    if (w <= 0 || h <= 0 || shown.Width() <= 0 || shown.Height() <= 0) return;
    // Rounded toward minus infinity, so points left of or above the page stay off it.
    auto map = [](int at, int from, int extent, int size) {
        // With a 640 pixel page shown 800 wide, x = 400 gives 256000 / 800 = 320. For x = -1, n is
        // -640 and the result is -(1439 / 800) = -1, where plain division would give 0, a point on
        // the page. The 64-bit product avoids overflow.
        const int64_t n = static_cast<int64_t>(at - from) * size;
        return static_cast<int>(n >= 0 ? n / extent : -((-n + extent - 1) / extent));
    };
    pageX = map(x, shown.left, shown.Width(), w);
    pageY = map(y, shown.top, shown.Height(), h);
}

bool Keystone2d::ToggleFullscreen() {
    Window& pw = GetWindow();
    WindowHandle handle = GetWindowHandle();
    DeletePages();
    fullscreen = fullscreen ? 0 : 1;
    // The window rectangle is taken before CreatePages changes the window, as it is what the
    // return to windowed mode restores.
    if (fullscreen && handle != nullptr) {
        windowPlacement.length = 44;
        windowPlacement.showCommand = SW_SHOW;
        windowPlacement.normalPosition = pw.GetWindowRect(handle);
    }
    const bool result = CreatePages();
    // The pages are new objects, so paletted ones need the stored palette again.
    if (actualDepth <= 8) {
        if (windowPage) windowPage->SetPalette(palette);
        if (fullscreenPage) fullscreenPage->SetPalette(palette);
    }
    // Also runs when full screen was refused and CreatePages fell back to a window. A remembered
    // rectangle without width is skipped, which leaves the window where it is.
    if (!fullscreen && handle != nullptr && windowPlacement.normalPosition.Width() > 0) {
        const Rect& r = windowPlacement.normalPosition;
        pw.SetWindowPos(handle, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
    }
    KeystoneEvent event;
    event.name = "keystone";
    event.type = KSE_DISPLAY_CHANGED;
    // The page is fetched again here because restoring the window size above can bring a WM_SIZE,
    // which replaces the page of a resizable window.
    event.p1 = GetPage() != nullptr ? GetPage()->GetDepth() : 0;
    Send(event);
    return result;
}

// ---- window procedure ----

LResult Keystone2d::WindowProc2dEntry(void* object, WindowHandle w, uint32_t message, WParam wParam,
                                      LParam lParam) {
    // The pointer must be the Keystone2d address given to AddHandler; a void pointer made from one
    // of its base classes could differ.
    return static_cast<Keystone2d*>(object)->WindowProc2d(w, message, wParam, lParam);
}

LResult Keystone2d::WindowProc2d(WindowHandle w, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_SIZE:
        // With a fixed frame or in full screen the pages keep their size when the window changes.
        if (!fullscreen && (flags & KS_RESIZABLE_FRAME)) {
            DeletePages();
            // The low word is the client width and the high word the height: 0x01E00280 gives 640
            // by 480.
            const int width = static_cast<int>(lParam & 0xFFFF);
            const int height = static_cast<int>((lParam >> 16) & 0xFFFF);
            displaySettings.SetInt("resx", width);
            // Both pairs of settings are written because CreatePages copies the windowed size back
            // over resx and resy; without this the old size would return.
            displaySettings.SetInt("windowed_resx", width);
            displaySettings.SetInt("resy", height);
            displaySettings.SetInt("windowed_resy", height);
            CreatePages();
            if (actualDepth <= 8) {
                if (windowPage) windowPage->SetPalette(palette);
                if (fullscreenPage) fullscreenPage->SetPalette(palette);
            }
            KeystoneEvent event;
            event.name = "keystone";
            event.type = KSE_DISPLAY_CHANGED;
            event.p1 = 0;
            Send(event);
        }
        break;
    case WM_PAINT:
        if (!fullscreen) {
            // In windowed mode painting ends here and the message is not passed down the handler
            // chain.
            if (windowPage != nullptr) windowPage->Paint(true);
            return 0;
        }
        break;
    case WM_DESTROY:
        // The window still exists during this message, so the pages go before their window does.
        // The message then travels on to the other handlers.
        DeletePages();
        break;
    default:
        break;
    }
    return subclassManager.CallNext(w, message, wParam, lParam);
}

// ---- loop steps ----

bool Keystone2d::BeginFrame() {
    // A failed lock skips the drawing of this frame. A successful one is matched by the Unlock in
    // PresentFrame.
    if (fullscreen && fullscreenPage != nullptr && !fullscreenPage->Lock()) return false;
    return GetPage() != nullptr;
}

void Keystone2d::DrawFrame(float dt) {
    GFXPage* page = GetPage();
    // Without a page FrameUpdate is not called either.
    if (page == nullptr) return;
    FrameUpdate(dt);
    // The update may have changed the pages (a resize, a full-screen toggle).
    page = GetPage();
    if (page == nullptr) return;
    Render(*page);
    WriteScreenshot();
}

// Fills one value per pixel, row by row, so on a 640 pixel wide page the point (3, 2) is at index
// 2 * 640 + 3 = 1283. On failure the outputs are left untouched.
bool Keystone2d::CapturePage(std::vector<uint32_t>& pixels, int& width, int& height) {
    GFXPage* page = GetPage();
    if (page == nullptr || page->GetData() == nullptr) return false;
    width = page->GetWidth();
    height = page->GetHeight();
    pixels.assign(static_cast<size_t>(width) * height, 0);
    Graphic::Palette pagePalette;
    // Depths up to 8 hold palette indices, which the default case below looks up.
    if (page->GetDepth() <= 8) page->GetPalette(pagePalette);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = page->GetPixel(x, y);
            uint32_t rgb = 0;
            switch (page->GetDepth()) {
            case 15:
                rgb = Graphic::Expand555(v);
                break;
            case 16:
                rgb = Graphic::Expand565(v);
                break;
            case 24:
            case 32:
                rgb = v & 0xFFFFFF;
                break;
            default:
                rgb = static_cast<uint32_t>(pagePalette.Red(static_cast<int>(v))) << 16 |
                      static_cast<uint32_t>(pagePalette.Green(static_cast<int>(v))) << 8 |
                      pagePalette.Blue(static_cast<int>(v));
                break;
            }
            pixels[static_cast<size_t>(y) * width + x] = rgb;
        }
    }
    return true;
}

void Keystone2d::WriteScreenshot() {
    if (!screenshotPending) return;
    // Cleared before writing, so a failed write is reported once and not tried again in each
    // frame.
    screenshotPending = 0;
    GFXPage* page = GetPage();
    if (page == nullptr) return;
    Image shot(page->GetWidth(), page->GetHeight(), page->GetDepth());
    shot.CopyFromPage(page, 0, 0);
    Graphic::Palette pagePalette;
    page->GetPalette(pagePalette);
    if (!shot.Save(screenshotName.c_str(), false, &pagePalette))
        ContentWarning("the screenshot %s could not be written", screenshotName.c_str());
    WriteScreenshotPng();
}

void Keystone2d::DrawConsole() {
    GFXPage* page = GetPage();
    if (page == nullptr || GetConsoleFont() == nullptr) return;
    // The lines are laid out for the window size, but never below the page's own bottom edge, so
    // the input line stays visible on a page smaller than the window. When more lines are kept
    // than fit, the newest ones are shown.
    const int bottom = std::min(displaySettings.GetInt("resy"), page->GetHeight());
    size_t rows = 0;
    // Must use the same start and step as the drawing loop below. With bottom = 480, y runs from 4
    // to 439, which is 30 rows, and the input line sits at 465. With 50 lines of history the first
    // one shown is then number 20, counted from 0.
    for (int y = 4; y < bottom - 30; y += 15)
        ++rows;
    size_t first = history.size() > rows ? history.size() - rows : 0;
    int y = 4;
    for (size_t i = first; i < history.size(); ++i, y += 15)
        consoleFont->PutString(page, 4, y, history[i], Graphic::PUT_AUTO);
    std::string input = ">" + inputLine;
    // The cursor shows for counter values 513 to 1023 of each 1024 millisecond cycle, so it blinks
    // about once a second.
    if ((TickCount() & 1023) > 512) input += "_";
    consoleFont->PutString(page, 4, bottom - 15, input, Graphic::PUT_TRANSPARENT);
}

void Keystone2d::PresentFrame() {
    if (fullscreen) {
        if (fullscreenPage != nullptr) {
            // Ends the lock taken in BeginFrame, after all drawing and before the page is shown.
            fullscreenPage->Unlock();
            fullscreenPage->GFXUpdate();
        }
        return;
    }
    Keystone::PresentFrame();
}

void Keystone2d::WriteScreenshotPng() {
    // A PNG beside the IGF, for players who have nothing that opens the engine's own format.
    std::string name = screenshotName;
    const size_t dot = name.rfind('.');
    // Replaces what follows the last dot, so "shot.igf" becomes "shot.png"; a name without a dot
    // just gets the ending.
    name = (dot == std::string::npos ? name : name.substr(0, dot)) + ".png";
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    std::string why;
    // The warning is for a failed write; when there is no page to capture, nothing is written or
    // reported.
    if (CapturePage(pixels, width, height) && !WritePng(name, pixels.data(), width, height, &why))
        ContentWarning("the screenshot %s could not be written: %s", name.c_str(), why.c_str());
}

void Keystone2d::RequestScreenshot() {
    // In the console F3 recalls the last command instead.
    if (flags & KS_CONSOLE_OPEN) return;
    // Only marks the request. The file is written by the next DrawFrame, so several requests
    // before it give one screenshot.
    screenshotName = WritableDataPath("shot.igf");
    screenshotPending = 1;
}

// ---- framework overrides ----

void Keystone2d::ResetDefaults() {
    // The pointers are dropped without deleting anything, so this belongs before pages are created
    // or after DeletePages.
    windowPage = nullptr;
    fullscreenPage = nullptr;
    Keystone::ResetDefaults();
}

bool Keystone2d::Shutdown() {
    // The font and pages are released before the base class shuts down. Registered images stay
    // until the destructor, and the null pointers let it run the same deletions again.
    delete consoleFont;
    consoleFont = nullptr;
    DeletePages();
    return Keystone::Shutdown();
}

// ---- global events ----

void Keystone2d::HandleGlobalEvent(const GlobalEvent& event) {
    // For a change or a push, a non-zero p1 takes precedence over the text. It must hold the
    // address of an IGameState, not of a derived object whose base part lies elsewhere, because it
    // is cast back without adjustment.
    if (event.id == eventChangeState) {
        if (event.p1 != 0 || event.text.empty()) {
            // A state object. A request with neither object nor name changes nothing.
            auto* state = reinterpret_cast<IGameState*>(event.p1);
            if (state != nullptr)
                ChangeState(state);
            else
                Warning("Keystone2d: state change without a state");
            return;
        }
        StateRequest request = ParseStateRequest(event.text);
        IGameState* state = CloneFactory::Instance().Create(request.className);
        if (state == nullptr) {
            Warning("XFrameApp: Trying to change to unregistered state %s", request.className.c_str());
            return;
        }
        // The parameters are moved in before ChangeState, so the state already has them when it is
        // entered.
        state->params = std::move(request.params);
        ChangeState(state);
    } else if (event.id == eventPushState) {
        if (event.p1 != 0 || event.text.empty()) {
            auto* state = reinterpret_cast<IGameState*>(event.p1);
            if (state != nullptr)
                PushState(state);
            else
                Warning("Keystone2d: state push without a state");
            return;
        }
        // Unlike a change request, the whole text is taken as the class name here, so a push by
        // name carries no parameters.
        IGameState* state = CloneFactory::Instance().Create(event.text);
        if (state == nullptr) {
            Warning("Keystone2d: Trying to push unregistered state %s", event.text.c_str());
            return;
        }
        PushState(state);
    } else if (event.id == eventPopState) {
        PopState();
    } else if (event.id == eventShutDown) {
        Quit();
    } else if (event.id == eventToggleWindow) {
        ToggleFullscreen();
    }
}

// ---- image registry ----

Image* Keystone2d::LoadImage(const std::string& imageName) {
    auto it = images.find(imageName);
    // A null entry counts as not loaded, and the file is tried again.
    if (it != images.end() && it->second != nullptr) return it->second;
    IO::FileStream stream = IO::CWADFileSystem::Instance().OpenFile(imageName);
    Image* image = new Image;
    // All three must hold: the file opened, the load succeeded and there is pixel data. A failure
    // is not registered, so the next call with that name reads the file again.
    bool loaded = stream.IsOpen() && image->LoadFrom(stream) && image->GetData() != nullptr;
    stream.Close();
    if (!loaded) {
        DebugOutput("Keystone2d::LoadImage  Failed to load Image %s\n", imageName.c_str());
        delete image;
        return nullptr;
    }
    images[imageName] = image;
    return image;
}

void Keystone2d::HandleCommand(const std::vector<Token>& tokens, const std::string& line) {
    // Checks the token count first, so short or empty command lines are simply no match.
    auto isKeyword = [&](size_t i, int id) {
        return tokens.size() > i && tokens[i].type == TOKEN_KEYWORD && tokens[i].keyword == id;
    };
    if (isKeyword(0, imagesKeyword)) {
        for (const auto& [key, image] : images) {
            if (image == nullptr)
                Print("%s = NULL", key.c_str());
            else
                Print("%s = %d (%dx%dx%d)", key.c_str(), static_cast<int>(reinterpret_cast<intptr_t>(image)),
                      image->GetWidth(), image->GetHeight(), image->GetDepth());
        }
        Print("%d images loaded", static_cast<int>(images.size()));
        return;
    }
    // Combined with the info keyword, the images keyword reports the page depth, or 0 without a
    // page, instead of the list. Whatever matches neither form goes to the base class.
    if (isKeyword(0, keyInfo) && isKeyword(1, imagesKeyword)) {
        GFXPage* page = GetPage();
        Print("Page Depth %d", page != nullptr ? page->GetDepth() : 0);
        return;
    }
    Keystone::HandleCommand(tokens, line);
}

} // namespace Nuvo::Gamebase
