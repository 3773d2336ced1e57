/*
 * Backs the windows of WindowBase with native Win32 windows and paints them with GDI. CreateNative
 * hands the record's address to Windows, NativeProc finds the record again from the native handle,
 * and Handle either updates the record or queues a message for the program. PumpNative is what
 * drives this: it empties the thread's message queue, though Windows also calls NativeProc
 * directly from inside calls such as SetWindowPos. Both sides share the record, so its ready, hwnd
 * and fullscreen fields decide which messages and placements count. Pictures go the other way,
 * copied from a page to 32-bit pixels and then to the client area.
 */
#include "platform/win32/Win32Window.h"

#include "platform/Cp1252.h"
#include "platform/KeyLatch.h"
#include "platform/Stretch.h"
#include "platform/win32/MessageInput.h"
#include "platform/win32/Win32Api.h"

namespace platform::win32 {

namespace {

constexpr const wchar_t* kNativeClass = L"VantorWindow";

// The cast is unchecked: it relies on NewObject creating each record of this backend as a
// Win32WindowObject. A null pointer stays null, which the callers that pass a Live() result test
// for.
Win32WindowObject* Object(WindowObject* w) {
    return static_cast<Win32WindowObject*>(w);
}

// The native window's outer rectangle for a client area at (x, y) of width x height.
RECT OuterRect(HWND hwnd, int x, int y, int width, int height) {
    // A width or height of zero or less becomes 1, so the frame is computed around a real client
    // area.
    RECT r{x, y, x + (width > 0 ? width : 1), y + (height > 0 ? height : 1)};
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    // The window's position is that of its outer frame.
    const LONG dx = x - r.left, dy = y - r.top;
    // Shifts the rectangle so that its outer corner, not its client corner, lands on (x, y). For a
    // 640x480 client at (100, 100) with a frame of 8 pixels at the sides and bottom and 31 on top,
    // the adjusted rectangle starts at (92, 69); dx = 8 and dy = 31 move it to (100, 100), and it
    // stays 656x519.
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// A page-sized top-down 32-bit bitmap header.
BITMAPINFO PageInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // GDI takes a positive height as bottom-up rows. The minus makes row 0 of the pixel buffer the
    // top row of the picture.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

} // namespace

// The native windows must go while this class is still alive: once the base destructor runs, a
// virtual call no longer reaches DestroyNative here, and the native windows would keep pointers to
// freed records.
Win32Window::~Win32Window() {
    for (auto& w : windows_)
        DestroyNative(*w);
}

// Unlike Object(), this checks the type, so a handle whose record is of another kind gives null
// instead of a wrong cast.
HWND Win32Window::NativeOf(WindowHandle window) {
    if (window == nullptr || window->destroyed) return nullptr;
    auto* w = dynamic_cast<Win32WindowObject*>(window);
    return w ? w->hwnd : nullptr;
}

std::unique_ptr<WindowObject> Win32Window::NewObject() {
    return std::make_unique<Win32WindowObject>();
}

bool Win32Window::RegisterNativeClass() {
    // The flag makes later windows skip the registration; a failed attempt leaves it false, so the
    // next CreateNative tries again.
    if (classRegistered_) return true;
    // Window pixels are screen pixels: at a high DPI setting the system would otherwise stretch
    // the window smoothly, blurring the nearest-neighbour picture.
    ::SetProcessDPIAware();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    // NativeProc is declared with plain integer types so that the header needs no Windows headers.
    // The cast holds only while its parameters keep the size, order and calling convention of
    // WNDPROC.
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(&Win32Window::NativeProc);
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(101));
    // Without an icon resource 101 in the program, the system's standard application icon is used.
    if (!wc.hIcon) wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr; // the page covers the client area; nothing is erased
    wc.lpszClassName = kNativeClass;
    // A class that is already registered counts as success, since classRegistered_ belongs to one
    // object while the class name belongs to the whole process.
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    classRegistered_ = true;
    return true;
}

bool Win32Window::CreateNative(WindowObject& window) {
    if (!RegisterNativeClass()) return false;
    auto& w = *Object(&window);
    // The engine's style bits are Windows' own; the window starts hidden.
    const DWORD style = w.style & ~WS_VISIBLE;
    // Only the size of this rectangle is used. The position goes to CreateWindowExW unadjusted,
    // because w.x and w.y already mean the outer corner, as in OuterRect.
    RECT r{w.x, w.y, w.x + (w.width > 0 ? w.width : 1), w.y + (w.height > 0 ? w.height : 1)};
    ::AdjustWindowRectEx(&r, style, FALSE, w.exStyle);
    // The last argument is the record itself; NativeProc picks it up in WM_NCCREATE. The record
    // must therefore stay at the same address for as long as the native window lives.
    w.hwnd = ::CreateWindowExW(w.exStyle, kNativeClass, Widen(Cp1252ToUtf8(w.caption)).c_str(), style, w.x, w.y,
                               r.right - r.left, r.bottom - r.top, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                               &w);
    if (w.hwnd == nullptr) return false;
    // Set only now because Windows sends messages from inside CreateWindowExW, when w.hwnd is
    // still null. Until this point NativeProc gives them to the default procedure.
    w.ready = true;
    // Mouse movement as the device counts it, for the input devices' relative axes.
    RAWINPUTDEVICE mouse{0x01, 0x02, 0, w.hwnd};
    ::RegisterRawInputDevices(&mouse, 1, sizeof(mouse));
    return true;
}

// Clearing ready first keeps the messages sent during DestroyWindow, such as a deactivation, away
// from Handle. A second call finds hwnd null and does nothing.
void Win32Window::DestroyNative(WindowObject& window) {
    auto& w = *Object(&window);
    w.ready = false;
    if (w.hwnd) ::DestroyWindow(w.hwnd);
    w.hwnd = nullptr;
}

bool Win32Window::AnyNative() const {
    for (const auto& w : windows_)
        if (Object(w.get())->hwnd) return true;
    return false;
}

void Win32Window::ShowNative(WindowObject& window, bool show) {
    auto& w = *Object(&window);
    if (!w.hwnd) return;
    if (show) {
        ::ShowWindow(w.hwnd, SW_SHOW);
        // A window shown by the program becomes the active one, with the keyboard.
        ::SetForegroundWindow(w.hwnd);
        ::SetActiveWindow(w.hwnd);
        ::SetFocus(w.hwnd);
    } else {
        ::ShowWindow(w.hwnd, SW_HIDE);
    }
}

void Win32Window::CaptionChanged(WindowObject& window) {
    auto& w = *Object(&window);
    if (w.hwnd) ::SetWindowTextW(w.hwnd, Widen(Cp1252ToUtf8(w.caption)).c_str());
}

// Applies the record's position and client size to the native window. A fullscreen window is left
// alone, as it covers the monitor whatever the record says. SetWindowPos sends WM_MOVE and WM_SIZE
// before it returns, so Handle runs inside this call and writes the position and size back to the
// record.
void Win32Window::PlaceNative(Win32WindowObject& w, bool move, bool size) {
    if (!w.hwnd || w.fullscreen) return;
    const RECT r = OuterRect(w.hwnd, w.x, w.y, w.width, w.height);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!move) flags |= SWP_NOMOVE;
    if (!size) flags |= SWP_NOSIZE;
    ::SetWindowPos(w.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

void Win32Window::FrameChanged(WindowObject& window) {
    auto& w = *Object(&window);
    if (!w.hwnd || w.fullscreen) return;
    // Setting GWL_STYLE replaces all the bits at once, so the visible bit is rebuilt from
    // w.visible; otherwise a window on screen would lose it. The SWP_FRAMECHANGED below is needed
    // because Windows keeps using the old frame until told to recalculate it.
    DWORD style = w.style & ~WS_VISIBLE;
    if (w.visible) style |= WS_VISIBLE;
    ::SetWindowLongPtrW(w.hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    ::SetWindowPos(w.hwnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The client area keeps its size inside the new frame.
    PlaceNative(w, true, true);
}

void Win32Window::MoveNative(WindowObject& window) {
    PlaceNative(*Object(&window), true, false);
}

void Win32Window::ResizeNative(WindowObject& window) {
    PlaceNative(*Object(&window), true, true);
}

void Win32Window::FullscreenNative(WindowObject& window, bool fullscreen) {
    auto& w = *Object(&window);
    if (!w.hwnd) return;
    if (fullscreen) {
        // A borderless window over the whole monitor, in the desktop's own mode.
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        // The primary screen's size is the fallback for when the monitor query fails.
        RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        if (::GetMonitorInfoW(::MonitorFromWindow(w.hwnd, MONITOR_DEFAULTTONEAREST), &mi)) screen = mi.rcMonitor;
        ::SetWindowLongPtrW(w.hwnd, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | (w.visible ? WS_VISIBLE : 0)));
        ::SetWindowLongPtrW(w.hwnd, GWL_EXSTYLE, 0);
        // The record takes the monitor's size, but x and y are not touched, and Handle ignores
        // WM_MOVE while fullscreen is set.
        w.width = screen.right - screen.left;
        w.height = screen.bottom - screen.top;
        ::SetWindowPos(w.hwnd, HWND_TOP, screen.left, screen.top, w.width, w.height, SWP_FRAMECHANGED);
    } else {
        ::SetWindowLongPtrW(w.hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(w.exStyle));
        // The record is restored first because FrameChanged places the window from it.
        // FrameChanged returns at once while w.fullscreen is set, so the flag must already be
        // clear when this branch runs.
        w.x = w.restoreRect.left;
        w.y = w.restoreRect.top;
        w.width = w.restoreRect.Width();
        w.height = w.restoreRect.Height();
        FrameChanged(w);
    }
}

// Only the two screen sizes have real values. Zero for the rest means that code adding frame or
// caption sizes to a rectangle leaves it unchanged.
int Win32Window::GetSystemMetric(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
        return ::GetSystemMetrics(index);
    default:
        // Window rectangles here are client rectangles: frames lie outside them.
        return 0;
    }
}

void Win32Window::SetCursorVisible(WindowHandle window, bool visible) {
    auto* w = Object(Live(window));
    if (w == nullptr) return;
    // Kept in the record because Windows asks for the cursor again through WM_SETCURSOR; the
    // SetCursor below only makes the change visible before the next mouse move.
    w->cursorVisible = visible;
    ::SetCursor(visible ? ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr);
}

bool Win32Window::PaintPage(HWND hwnd, const PixelSource& page, int left, int top, int width, int height,
                            bool blackBorders) {
    if (!hwnd || page.width <= 0 || page.height <= 0) return false;
    // A member buffer, so frames of the same size do not allocate again. It must stay unchanged
    // until StretchDIBits has read it.
    pixels_.resize(static_cast<size_t>(page.width) * page.height);
    if (!CopyToXrgb(page, pixels_.data(), page.width, page.height, page.width * 4, 0, 0)) return false;
    HDC dc = ::GetDC(hwnd);
    if (!dc) return false;
    if (blackBorders) {
        RECT client;
        ::GetClientRect(hwnd, &client);
        HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
        // The four bands surround the picture without overlapping it, so no pixel is painted black
        // and then covered, which would flicker. In an 800x600 client with a 640x480 picture at
        // (80, 60), they are rows 0 to 60, rows 540 to 600, and, between those, columns 0 to 80
        // and 720 to 800.
        const RECT bands[4] = {{0, 0, client.right, top},
                               {0, top + height, client.right, client.bottom},
                               {0, top, left, top + height},
                               {left + width, top, client.right, top + height}};
        // A picture that touches or passes an edge gives an empty or inverted band there, which is
        // skipped.
        for (const RECT& b : bands)
            if (b.right > b.left && b.bottom > b.top) ::FillRect(dc, &b, black);
    }
    // Each window pixel takes the colour of one page pixel.
    ::SetStretchBltMode(dc, COLORONCOLOR);
    const BITMAPINFO info = PageInfo(page.width, page.height);
    const int lines = ::StretchDIBits(dc, left, top, width, height, 0, 0, page.width, page.height, pixels_.data(),
                                      &info, DIB_RGB_COLORS, SRCCOPY);
    ::ReleaseDC(hwnd, dc);
    // StretchDIBits reports failure either as zero lines or as GDI_ERROR, so both are tested.
    return lines != 0 && lines != static_cast<int>(GDI_ERROR);
}

bool Win32Window::Present(WindowHandle window, const PixelSource& page, bool stretch, int scrollX, int scrollY) {
    auto* w = Object(Live(window));
    if (w == nullptr || !w->hwnd) return false;
    RECT client;
    // A minimized window has an empty client area. Returning false here also keeps the buffer size
    // below from being computed from zero.
    if (!::GetClientRect(w->hwnd, &client) || client.right <= 0 || client.bottom <= 0) return false;
    if (stretch) return PaintPage(w->hwnd, page, 0, 0, client.right, client.bottom, false);
    // 1:1 from the scroll position; the part without page pixels is black.
    const int width = client.right, height = client.bottom;
    // The block is as large as the client area, not the page, so that CopyToXrgb can place the
    // page by the scroll position and one unscaled copy covers the whole window.
    std::vector<uint32_t> block(static_cast<size_t>(width) * height);
    if (!CopyToXrgb(page, block.data(), width, height, width * 4, scrollX, scrollY)) return false;
    HDC dc = ::GetDC(w->hwnd);
    if (!dc) return false;
    const BITMAPINFO info = PageInfo(width, height);
    const int lines = ::SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, block.data(), &info,
                                          DIB_RGB_COLORS);
    ::ReleaseDC(w->hwnd, dc);
    return lines != 0;
}

void Win32Window::DrawSplashText(WindowHandle window, const std::string& text) {
    auto* w = Object(Live(window));
    if (w == nullptr || !w->hwnd) return;
    HDC dc = ::GetDC(w->hwnd);
    if (!dc) return;
    RECT client;
    ::GetClientRect(w->hwnd, &client);
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    // The previous font is selected back before the device context is released, as GDI expects.
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkMode(dc, TRANSPARENT);
    // DrawTextW needs UTF-16, so the text goes from code page 1252 through UTF-8. Vertical
    // centring works only together with DT_SINGLELINE, so line breaks in the text do not start new
    // lines.
    std::wstring wide = Widen(Cp1252ToUtf8(text));
    ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::ReleaseDC(w->hwnd, dc);
}

// Returns false when there is no native window to pump for, without waiting or touching the key
// state. Otherwise key presses already seen are forgotten before new messages are dispatched, so
// that a press noted in this pass lasts until the next one. A wait ends after 100 ms at the
// latest.
bool Win32Window::PumpNative(bool wait) {
    if (!AnyNative()) return false;
    // Presses that the polls of the last loop pass saw have done their work.
    ForgetPolledKeyPresses();
    // Waits for a message, but not for long: messages sent by the system (activation) are handled
    // inside the wait without ending it.
    if (wait) ::MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG msg;
    // The null window handle takes the messages of every window of this thread, not only those of
    // one record.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue; // the queue of WindowBase carries the program's quit
        ::TranslateMessage(&msg);             // character messages for typed text
        ::DispatchMessageW(&msg);
    }
    return true;
}

intptr_t __stdcall Win32Window::NativeProc(HWND hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
    // WM_NCCREATE comes before the other messages that need the record, and carries the pointer
    // given to CreateWindowExW. Messages that arrive even earlier find a null pointer below and
    // get the default handling.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* w = reinterpret_cast<Win32WindowObject*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (w == nullptr || !w->ready || w->destroyed || w->owner == nullptr)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return static_cast<Win32Window*>(w->owner)->Handle(*w, message, wParam, lParam);
}

// Returning 0 or TRUE ends a message here; breaking out of the switch passes it on to the default
// procedure. Mouse and key messages are queued with their original parameters, and the program
// acts on them later, outside this call.
intptr_t Win32Window::Handle(Win32WindowObject& w, unsigned message, uintptr_t wParam, intptr_t lParam) {
    HWND hwnd = w.hwnd;
    switch (message) {
    // The default procedure would destroy the window at once, so the message is only queued and
    // the native window stays until DestroyNative.
    case WM_CLOSE:
        // Closing goes through the program's own procedures.
        Queue(Message{&w, WM_CLOSE, 0, 0});
        return 0;
    case WM_SIZE:
        // Minimizing is reported without touching width and height, so the record keeps the last
        // real client size.
        if (wParam == SIZE_MINIMIZED) {
            ReportSize(w, SIZE_MINIMIZED);
        } else {
            w.width = LOWORD(lParam);
            w.height = HIWORD(lParam);
            w.invalid = true;
            ReportSize(w);
        }
        return 0;
    case WM_MOVE:
        // A minimized window is moved far off screen by Windows, and a fullscreen one sits at the
        // monitor's corner. Neither position may replace the one to return to.
        if (!w.fullscreen && !::IsIconic(hwnd)) {
            RECT r;
            if (::GetWindowRect(hwnd, &r)) {
                w.x = r.left;
                w.y = r.top;
            }
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            Activate(&w);
            // A window that gets the focus back is painted again; the paint message also wakes a
            // program loop that waits for messages while it is inactive.
            w.invalid = true;
        } else {
            // The key-up messages of keys still held go to the window that now has the focus, so
            // without this they would stay pressed here.
            ReleaseAllKeys();
            Deactivate(&w);
        }
        return 0;
    // BeginPaint and EndPaint draw nothing but mark the area as painted; without them Windows
    // would send WM_PAINT again and again.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        ::BeginPaint(hwnd, &ps);
        ::EndPaint(hwnd, &ps);
        w.invalid = true; // the program paints on its own paint message
        return 0;
    }
    // Returning 1 says the background is done, which avoids a flash between the old picture and
    // the next.
    case WM_ERASEBKGND:
        return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        NoteKeyMessage(static_cast<uint32_t>(lParam), down);
        Queue(Message{&w, message, wParam, lParam});
        return 0; // no menu mode on Alt or F10
    }
    case WM_CHAR: {
        // Control characters come from the engine's own translation of key messages.
        if (wParam < 32 || (wParam >= 0xD800 && wParam <= 0xDFFF)) return 0;
        // The euro sign arrives as U+20AC and is queued as byte 128. A result below 32 is not
        // queued.
        const int byte = UnicodeToCp1252(static_cast<uint32_t>(wParam));
        if (byte >= 32) Queue(Message{&w, WM_CHAR, static_cast<WParam>(byte), 1});
        return 0;
    }
    // Swallowed because the default procedure would look for a menu shortcut and beep when it
    // finds none.
    case WM_SYSCHAR:
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        Queue(Message{&w, message, wParam, lParam});
        return 0;
    case WM_INPUT: {
        RAWINPUT raw;
        UINT size = sizeof(raw);
        // Only relative, non-zero motion is counted. Devices that report absolute positions, such
        // as tablets or remote sessions, are left out because their values are not distances.
        if (::GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) !=
                static_cast<UINT>(-1) &&
            raw.header.dwType == RIM_TYPEMOUSE && !(raw.data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE) &&
            (raw.data.mouse.lLastX != 0 || raw.data.mouse.lLastY != 0))
            NoteRawMotion(raw.data.mouse.lLastX, raw.data.mouse.lLastY);
        break; // the default procedure cleans up after raw input
    }
    case WM_MOUSEWHEEL:
        // The high word is signed: one notch towards the user arrives as 0xFF88, which must be
        // read as -120 and not as 65416.
        NoteWheel(static_cast<int16_t>(HIWORD(wParam)));
        Queue(Message{&w, message, wParam, lParam});
        return 0;
    case WM_SETCURSOR:
        // Only the client area gets our cursor. Over the frame the default procedure sets the
        // sizing arrows.
        if (LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(w.cursorVisible ? ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off before
        // comparing. Dropping SC_KEYMENU keeps the Alt key from opening the window menu and
        // stalling the program.
        if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
        break;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace platform::win32
