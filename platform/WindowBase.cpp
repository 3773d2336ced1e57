/*
 * Keeps the window records, the message queue and the activation, size and paint rules, and leaves
 * the real window to hooks such as CreateNative and PumpNative. Events enter through Queue,
 * Activate, Deactivate and ReportSize; while nativeRunning_ is set, these first ask NoteNative,
 * which journals the event or, in a playback, holds it back. Replay sends journaled events through
 * the same four functions with the flag clear. Messages leave through PeekMessage, and
 * DispatchMessage or SendMessage hands them to the class procedure. Destroyed windows are only
 * marked and keep their place in windows_, because handles and journal indexes refer to it.
 */
#include "platform/WindowBase.h"

#include "platform/InputJournal.h"
#include "platform/Termination.h"
#include "platform/UserPresses.h"

namespace platform {

bool WindowBase::RegisterClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || windowClass.proc == nullptr) return false;
    if (classes_.count(windowClass.name)) return false; // already registered
    classes_[windowClass.name] = windowClass;
    return true;
}

bool WindowBase::UnregisterClass(const std::string& name) {
    auto it = classes_.find(name);
    if (it == classes_.end()) return false;
    // Destroyed windows still have an entry here but do not hold the class.
    for (auto& w : windows_)
        if (!w->destroyed && w->className == name) return false; // still in use
    classes_.erase(it);
    return true;
}

// Turns a handle into a usable window, or null. It reads through the pointer, so the object must
// still exist even after its window was destroyed. A window in the middle of DestroyWindow still
// counts as live, otherwise its last messages would not reach the procedure.
WindowObject* WindowBase::Live(WindowHandle window) const {
    if (window == nullptr || window->owner != this || window->destroyed) return nullptr;
    return window;
}

WindowHandle WindowBase::NewestWindow() const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (!(*it)->destroyed) return it->get();
    return nullptr;
}

WindowHandle WindowBase::CreateWindow(const std::string& className, const std::string& caption,
                                      uint32_t style, uint32_t exStyle, int x, int y, int width, int height) {
    auto cls = classes_.find(className);
    if (cls == classes_.end()) return nullptr;
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    std::unique_ptr<WindowObject> object = NewObject();
    object->owner = this;
    object->className = className;
    object->proc = cls->second.proc;
    object->caption = caption;
    object->style = style;
    object->exStyle = exStyle;
    object->x = x;
    object->y = y;
    object->width = width;
    object->height = height;
    // The window joins windows_ only after the native part exists, so a failure here just frees
    // the object and leaves no entry behind.
    if (!CreateNative(*object)) return nullptr;
    // Taken before the move. The object itself stays where it is on the heap when windows_ grows,
    // so this pointer can serve as the handle.
    WindowObject* window = object.get();
    windows_.push_back(std::move(object));

    // A procedure that refuses creation (-1) gets its window destroyed again.
    if (SendMessage(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // The procedure may have destroyed its own window while handling WM_CREATE.
    if (Live(window)) ReportSize(*window);
    return window;
}

void WindowBase::DestroyWindow(WindowHandle window) {
    WindowObject* w = Live(window);
    if (w == nullptr || w->destroying) return;
    // Set before any message goes out: a procedure that calls DestroyWindow again from one of the
    // handlers below returns at once instead of recursing.
    w->destroying = true;
    if (active_ == w) Deactivate(w);
    if (w->visible) {
        ShowNative(*w, false);
        w->visible = false;
    }
    SendMessage(w, WM_DESTROY, 0, 0);
    SendMessage(w, WM_NCDESTROY, 0, 0);
    DestroyNative(*w);
    // Marked last, since SendMessage drops whatever is addressed to a window that is no longer
    // live.
    w->destroyed = true;
    w->invalid = false;
}

bool WindowBase::IsWindow(WindowHandle window) {
    return Live(window) != nullptr;
}

void WindowBase::ShowWindow(WindowHandle window, int showCommand) {
    WindowObject* w = Live(window);
    if (w == nullptr) return;
    // Every command except SW_HIDE counts as showing, and a window already in the wanted state
    // gets no native call, no repaint and no activation.
    bool show = showCommand != SW_HIDE;
    if (show == w->visible) return;
    w->visible = show;
    ShowNative(*w, show);
    if (show) {
        w->invalid = true;
        w->eraseRequested = true;
        Activate(w);
    } else if (active_ == w) {
        Deactivate(w);
    }
}

// Paints at once through SendMessage, ahead of anything waiting in the queue. A hidden window
// stays invalid and is painted after it is shown.
void WindowBase::UpdateWindow(WindowHandle window) {
    WindowObject* w = Live(window);
    if (w == nullptr || !w->invalid || !w->visible) return;
    if (w->eraseRequested) {
        w->eraseRequested = false;
        SendMessage(w, WM_ERASEBKGND, 0, 0);
    }
    // Cleared before the handler runs, so that an Invalidate made while painting is kept and leads
    // to another paint.
    w->invalid = false;
    SendMessage(w, WM_PAINT, 0, 0);
}

void WindowBase::SetCaption(WindowHandle window, const std::string& caption) {
    WindowObject* w = Live(window);
    if (w == nullptr) return;
    w->caption = caption;
    CaptionChanged(*w);
}

uint32_t WindowBase::GetStyle(WindowHandle window) {
    WindowObject* w = Live(window);
    return w ? w->style : 0;
}

void WindowBase::SetStyle(WindowHandle window, uint32_t style) {
    // Like the style word of a window: takes effect on the frame once it is told the frame changed.
    if (WindowObject* w = Live(window)) w->style = style;
}

void WindowBase::SetWindowPos(WindowHandle window, int x, int y, int width, int height, uint32_t flags) {
    WindowObject* w = Live(window);
    if (w == nullptr) return;
    if (flags & SWP_FRAMECHANGED) FrameChanged(*w);
    if (!(flags & SWP_NOMOVE) && (w->x != x || w->y != y)) {
        w->x = x;
        w->y = y;
        // In full screen only the recorded position and size change; the native window is left
        // alone.
        if (!w->fullscreen) MoveNative(*w);
    }
    if (!(flags & SWP_NOSIZE)) {
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        if (w->width != width || w->height != height) {
            w->width = width;
            w->height = height;
            if (!w->fullscreen) ResizeNative(*w);
            w->invalid = true;
            ReportSize(*w);
        }
    }
    if ((flags & SWP_SHOWWINDOW) && !w->visible) ShowWindow(w, SW_SHOW);
}

// The right and bottom edges lie just outside the window: x 10 with width 640 gives right 650. A
// dead handle gives an all-zero rectangle.
Rect WindowBase::GetWindowRect(WindowHandle window) {
    Rect r;
    if (WindowObject* w = Live(window)) {
        r.left = w->x;
        r.top = w->y;
        r.right = w->x + w->width;
        r.bottom = w->y + w->height;
    }
    return r;
}

Rect WindowBase::GetClientRect(WindowHandle window) {
    Rect r;
    if (WindowObject* w = Live(window)) {
        r.right = w->width;
        r.bottom = w->height;
    }
    return r;
}

Rect WindowBase::AdjustWindowRect(const Rect& client, uint32_t, uint32_t) {
    // The window manager draws any frame outside the client area, so the window rectangle that
    // this layer works with is the client rectangle itself.
    return client;
}

void WindowBase::SetFullscreen(WindowHandle window, bool fullscreen) {
    WindowObject* w = Live(window);
    if (w == nullptr || w->fullscreen == fullscreen) return;
    // Saved before the switch, while the record still holds the windowed position and size.
    if (fullscreen) w->restoreRect = GetWindowRect(w);
    w->fullscreen = fullscreen;
    FullscreenNative(*w, fullscreen);
    w->invalid = true;
    ReportSize(*w);
}

void WindowBase::Invalidate(WindowHandle window, bool erase) {
    if (WindowObject* w = Live(window)) {
        w->invalid = true;
        if (erase) w->eraseRequested = true;
    }
}

// Gate for native input: what NoteNative refuses never reaches the queue. Messages the program
// posts itself arrive with nativeRunning_ clear and are not journaled, because a playback makes
// the program post them again.
void WindowBase::Queue(const Message& message, bool front) {
    if (nativeRunning_ && !NoteNative(journal::Event::Queue, message.window, message.message, message.wParam,
                                      message.lParam))
        return;
    if (front)
        queue_.push_front(message);
    else
        queue_.push_back(message);
}

bool WindowBase::PeekMessage(Message& message, bool remove) {
    Pump(false);
    // Posted and input messages first, then the quit message, then paint for an invalid window.
    while (!queue_.empty()) {
        Message front = queue_.front();
        // Messages for windows that are gone are dropped, as they would be with the window.
        if (front.window != nullptr && Live(front.window) == nullptr) {
            queue_.pop_front();
            continue;
        }
        message = front;
        if (remove) {
            // Removed before the cursor message is sent, since that handler may itself peek for
            // messages and would otherwise find this one again.
            queue_.pop_front();
            // Taking a mouse message asks the window for its cursor first, as the system does.
            if (front.message >= WM_MOUSEMOVE && front.message <= WM_MBUTTONDBLCLK) {
                SendMessage(front.window, WM_SETCURSOR, reinterpret_cast<WParam>(front.window),
                            MakeLParam(HTCLIENT, static_cast<int>(front.message)));
                // The cursor handler may have destroyed the window; its mouse message is then
                // dropped and the next one is tried.
                if (Live(front.window) == nullptr) continue;
            }
        }
        return true;
    }
    // Quitting is a flag rather than a queue entry, so everything already queued is handed out
    // first.
    if (quitPending_) {
        message = Message{nullptr, WM_QUIT, static_cast<WParam>(quitCode_), 0};
        if (remove) quitPending_ = false;
        return true;
    }
    // Paint messages are made up on demand from the invalid flag and never queued, so many
    // invalidations give one paint. Only the flag is cleared here; a requested erase is left for
    // DispatchMessage.
    for (auto& w : windows_) {
        if (!w->destroyed && w->invalid && w->visible) {
            message = Message{w.get(), WM_PAINT, 0, 0};
            if (remove) w->invalid = false; // the paint handler validates the area
            return true;
        }
    }
    return false;
}

bool WindowBase::GetMessage(Message& message) {
    for (;;) {
        if (PeekMessage(message, true)) return message.message != WM_QUIT;
        // PeekMessage has pumped without waiting and found nothing, so now wait. A false result
        // means that no further event can come.
        if (!Pump(true)) {
            // Nothing can ever arrive: hand back an empty message instead of blocking forever.
            message = Message{};
            return true;
        }
    }
}

void WindowBase::WaitMessage() {
    Message m;
    // Looks without removing, so a pending quit or paint also ends the wait and is still there for
    // the next GetMessage.
    if (PeekMessage(m, false)) return;
    Pump(true);
}

void WindowBase::TranslateMessage(const Message& message) {
    // Keys that stand for characters without text input produce their character message next.
    if (message.message != WM_KEYDOWN) return;
    uint32_t code = 0;
    switch (message.wParam) {
    case VK_BACK:
        code = 8;
        break;
    case VK_TAB:
        code = 9;
        break;
    case VK_RETURN:
        code = 13;
        break;
    case VK_ESCAPE:
        code = 27;
        break;
    default:
        return;
    }
    // Put at the front so that the character comes before anything already waiting: Enter
    // (VK_RETURN) gives WM_CHAR 13 ahead of a queued WM_KEYUP.
    Queue(Message{message.window, WM_CHAR, code, message.lParam}, true);
}

LResult WindowBase::DispatchMessage(const Message& message) {
    WindowObject* w = Live(message.window);
    if (w == nullptr || w->proc == nullptr) return 0;
    // PeekMessage hands out a paint without erasing, so the background is cleared here, just
    // before the procedure paints.
    if (message.message == WM_PAINT && w->eraseRequested) {
        w->eraseRequested = false;
        SendMessage(w, WM_ERASEBKGND, 0, 0);
    }
    return w->proc(w, message.message, message.wParam, message.lParam);
}

void WindowBase::PostQuitMessage(int exitCode) {
    quitPending_ = true;
    quitCode_ = exitCode;
}

bool WindowBase::PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // A null window is allowed: PeekMessage hands such a message to the program, but
    // DispatchMessage has no procedure for it and returns 0.
    if (window != nullptr && Live(window) == nullptr) return false;
    Queue(Message{window, message, wParam, lParam});
    return true;
}

LResult WindowBase::SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    WindowObject* w = Live(window);
    if (w == nullptr || w->proc == nullptr) return 0;
    // What the procedure does is the program's doing, even when a native event sent the message.
    const bool native = nativeRunning_, discard = discardNative_;
    // Sends nest, so the old values are put back afterwards. If a native focus change makes a
    // handler post a message, only the focus change is journaled; replaying it runs the handler,
    // which posts the message again.
    nativeRunning_ = discardNative_ = false;
    const LResult result = w->proc(w, message, wParam, lParam);
    nativeRunning_ = native;
    discardNative_ = discard;
    return result;
}

LResult WindowBase::DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    WindowObject* w = Live(window);
    if (w == nullptr) return 0;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(w);
        return 0;
    case WM_PAINT:
        // Validates the window even when the procedure ignores painting; otherwise a paint that
        // was only peeked at would come up again and again.
        w->invalid = false;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        if ((lParam & 0xFFFF) == HTCLIENT) {
            SetCursorVisible(w, true); // the class cursor, the arrow
            return 1;
        }
        return 0;
    // 0x73 is VK_F4 and bit 29 is KF_ALTDOWN_BIT. WM_CLOSE goes through the procedure, which can
    // thus refuse to close.
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window.
        if (wParam == 0x73 && (lParam & (1 << 29))) SendMessage(w, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

void WindowBase::Activate(WindowObject* window) {
    if (window == nullptr || active_ == window) return;
    if (nativeRunning_ && !NoteNative(journal::Event::Activate, window, 0, 0, 0)) return;
    // In a recording of a native switch between windows, both Activate and this Deactivate are
    // journaled. In playback the replayed Activate already deactivates the old window, and the
    // Deactivate that follows finds it inactive and does nothing.
    if (active_ != nullptr) Deactivate(active_);
    active_ = window;
    // A window that becomes active is drawn again. The paint message this queues also ends a wait
    // for messages that began while the window was inactive: on X11 nothing else may follow the
    // focus change, and the program would stay frozen until the next key or mouse move.
    window->invalid = true;
    SendMessage(window, WM_ACTIVATEAPP, 1, 0);
    SendMessage(window, WM_ACTIVATE, 1, 0);
    SendMessage(window, WM_SETFOCUS, 0, 0);
}

void WindowBase::Deactivate(WindowObject* window) {
    if (window == nullptr || active_ != window) return;
    if (nativeRunning_ && !NoteNative(journal::Event::Deactivate, window, 0, 0, 0)) return;
    // Cleared before the messages, so that handlers already see no active window and a nested
    // Deactivate returns at once.
    active_ = nullptr;
    SendMessage(window, WM_ACTIVATE, 0, 0);
    SendMessage(window, WM_ACTIVATEAPP, 0, 0);
    SendMessage(window, WM_KILLFOCUS, 0, 0);
}

// Sends WM_SIZE, skipping a restored size equal to the last one reported. The journal entry
// carries the kind as message, the width as wParam and the height as lParam, which is how Replay
// reads them back.
void WindowBase::ReportSize(WindowObject& window, uint32_t kind) {
    if (nativeRunning_ &&
        !NoteNative(journal::Event::Resize, &window, kind, static_cast<uint64_t>(window.width), window.height))
        return;
    if (kind == SIZE_RESTORED && window.reportedWidth == window.width &&
        window.reportedHeight == window.height)
        return;
    if (kind == SIZE_RESTORED) {
        window.reportedWidth = window.width;
        window.reportedHeight = window.height;
    } else {
        // No real size equals -1, so the next restored report always goes out: a 640x480 window
        // that is minimized and comes back at 640x480 still gets its WM_SIZE.
        window.reportedWidth = window.reportedHeight = -1;
    }
    LParam lp = kind == SIZE_MINIMIZED ? 0 : MakeLParam(window.width, window.height);
    SendMessage(&window, WM_SIZE, kind, lp);
}

// ---- the input journal ----

void WindowBase::CloseOnTerminationRequest() {
    if (!TakeTerminationRequest()) return;
    // As native input: a recording keeps the close, a playback ends on it.
    nativeRunning_ = journal::CurrentMode() != journal::Mode::Off;
    discardNative_ = journal::Playing();
    for (auto& w : windows_)
        if (!w->destroyed) Queue(Message{w.get(), WM_CLOSE, 0, 0});
    nativeRunning_ = discardNative_ = false;
}

// Serves native events once, under the journal's mode. The result tells GetMessage whether waiting
// further makes sense. StartPump's number picks the events that a playback delivers in this pump.
bool WindowBase::Pump(bool wait) {
    CloseOnTerminationRequest();
    if (journal::CurrentMode() == journal::Mode::Off) return PumpNative(wait);
    const uint32_t pump = journal::StartPump(wait);
    bool result = false;
    if (journal::Playing()) {
        // The real window is still served (it stays responsive), but its input is dropped.
        nativeRunning_ = discardNative_ = true;
        // Never waits, even if the caller asked to: a playback's events come from the journal, not
        // from the user.
        PumpNative(false);
        // Must be clear before Replay, or NoteNative would throw the journaled events away as
        // well.
        nativeRunning_ = discardNative_ = false;
        bool delivered = false;
        for (const journal::Event* e : journal::EventsOfPump(pump)) {
            Replay(e->kind, e->target, e->message, e->wParam, e->lParam);
            delivered = true;
        }
        result = delivered || journal::MoreWindowEventsAfter(pump);
    } else {
        nativeRunning_ = true;
        result = PumpNative(wait);
        nativeRunning_ = false;
    }
    journal::EndPump();
    return result;
}

// Decides whether a native event may take effect; callers drop the event on false.
bool WindowBase::NoteNative(uint8_t kind, WindowObject* window, uint32_t message, uint64_t wParam,
                            int64_t lParam) {
    if (discardNative_) {
        // Playback: only the user's close of the real window goes through (it ends the playback);
        // presses are counted, so that the program can tell someone wants it back.
        if (kind == journal::Event::Queue && IsPressMessage(message)) NoteUserPress();
        if (kind != journal::Event::Queue || message != WM_CLOSE) return false;
        journal::NoteInterrupted();
        return true;
    }
    journal::Event e;
    e.kind = kind;
    // Windows are journaled by their index in windows_, since pointers differ from run to run.
    // UINT32_MAX stands for no window, and Replay turns it back into a message with a null window.
    e.target = UINT32_MAX;
    for (size_t i = 0; i < windows_.size(); ++i)
        if (windows_[i].get() == window) e.target = static_cast<uint32_t>(i);
    e.message = message;
    e.wParam = wParam;
    e.lParam = lParam;
    journal::Note(e);
    return true;
}

void WindowBase::Replay(uint8_t kind, uint32_t index, uint32_t message, uint64_t wParam, int64_t lParam) {
    // An index past the end or a destroyed window gives null; its events are then skipped, except
    // queued messages that were journaled without a window.
    WindowObject* w = index < windows_.size() ? Live(windows_[index].get()) : nullptr;
    switch (kind) {
    case journal::Event::Queue:
        if (w != nullptr || index == UINT32_MAX)
            Queue(Message{w, message, static_cast<WParam>(wParam), static_cast<LParam>(lParam)});
        break;
    case journal::Event::Activate:
        Activate(w);
        break;
    case journal::Event::Deactivate:
        Deactivate(w);
        break;
    case journal::Event::Resize:
        if (w != nullptr) {
            // No native event has changed the record during a playback, so the journaled size is
            // stored first; ReportSize reads it from there.
            w->width = static_cast<int>(wParam);
            w->height = static_cast<int>(lParam);
            w->invalid = true;
            ReportSize(*w, message);
        }
        break;
    default:
        break;
    }
}

bool WindowBase::PostInput(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (window != nullptr && Live(window) == nullptr) return false;
    // A playback swallows the input but still reports success, and counts presses here because
    // Queue and NoteNative are not reached.
    if (journal::Playing()) {
        if (IsPressMessage(message)) NoteUserPress();
        return true;
    }
    // Marks the message as native so that Queue journals it. The old value is restored because the
    // caller may already be inside a native pump.
    const bool native = nativeRunning_;
    nativeRunning_ = true;
    Queue(Message{window, message, wParam, lParam});
    nativeRunning_ = native;
    return true;
}

} // namespace platform
