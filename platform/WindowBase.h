#pragma once
// Shared part of the window backends: window classes, the window list, the message queue with
// quit and paint generation, translate/dispatch/send and the default procedure. A backend adds the
// native window (or none) and turns its own events into queued messages.

#include "platform/Window.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class WindowBase;

// The backend's window record. Records are never freed while the process runs, so a handle of a
// destroyed window stays safe to pass around (IsWindow answers false for it).
struct WindowObject {
    virtual ~WindowObject() = default;

    WindowBase* owner = nullptr;
    std::string className;
    WindowProcFn proc = nullptr;
    std::string caption;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0;          // position of the window on the screen
    int width = 0, height = 0; // client size (backends draw no frame of their own)
    bool visible = false;
    bool destroyed = false;
    bool destroying = false;
    bool invalid = false;
    bool eraseRequested = false;
    bool fullscreen = false;
    Rect restoreRect;                            // windowed rectangle kept while full screen
    int reportedWidth = -1, reportedHeight = -1; // size last sent in a size message
};

class WindowBase : public Window {
  public:
    bool RegisterClass(const WindowClass& windowClass) override;
    bool UnregisterClass(const std::string& name) override;

    WindowHandle CreateWindow(const std::string& className, const std::string& caption, uint32_t style,
                              uint32_t exStyle, int x, int y, int width, int height) override;
    void DestroyWindow(WindowHandle window) override;
    bool IsWindow(WindowHandle window) override;
    void ShowWindow(WindowHandle window, int showCommand) override;
    void UpdateWindow(WindowHandle window) override;
    void SetCaption(WindowHandle window, const std::string& caption) override;
    uint32_t GetStyle(WindowHandle window) override;
    void SetStyle(WindowHandle window, uint32_t style) override;
    void SetWindowPos(WindowHandle window, int x, int y, int width, int height, uint32_t flags) override;
    Rect GetWindowRect(WindowHandle window) override;
    Rect GetClientRect(WindowHandle window) override;
    Rect AdjustWindowRect(const Rect& client, uint32_t style, uint32_t exStyle) override;
    void SetFullscreen(WindowHandle window, bool fullscreen) override;
    void Invalidate(WindowHandle window, bool erase) override;
    WindowHandle GetActiveWindow() override { return active_; }

    bool PeekMessage(Message& message, bool remove) override;
    bool GetMessage(Message& message) override;
    void WaitMessage() override;
    void TranslateMessage(const Message& message) override;
    LResult DispatchMessage(const Message& message) override;
    void PostQuitMessage(int exitCode) override;
    bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) override;
    LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) override;
    LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) override;

    // The window that was shown last and is still alive (the one that has the focus), or null.
    WindowHandle ActiveWindow() const { return active_; }
    // The most recently created window that still exists, or null.
    WindowHandle NewestWindow() const;
    // Number of messages waiting in the queue (posted and input messages).
    size_t QueuedCount() const { return queue_.size(); }
    // A message that comes from a user rather than from the program (scripted input): queued like
    // a native event, so the input journal records it, and dropped while a journal plays.
    bool PostInput(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

  protected:
    // Native parts. The record passed in is already filled with class, caption, style and rectangle.
    virtual std::unique_ptr<WindowObject> NewObject() = 0;
    virtual bool CreateNative(WindowObject& window) = 0;
    virtual void DestroyNative(WindowObject& window) = 0;
    virtual void ShowNative(WindowObject& window, bool show) = 0;
    virtual void CaptionChanged(WindowObject& /*window*/) {}
    virtual void FrameChanged(WindowObject& /*window*/) {}
    virtual void MoveNative(WindowObject& /*window*/) {}
    virtual void ResizeNative(WindowObject& /*window*/) {}
    virtual void FullscreenNative(WindowObject& window, bool fullscreen) = 0;
    // Moves pending native events into the queue. With `wait`, blocks until at least one event
    // arrived; returns false when nothing can ever arrive (no event source).
    virtual bool PumpNative(bool wait) = 0;

    // The pump the message functions use: the backend's own, through the input journal when one
    // records or plays (InputJournal.h).
    bool Pump(bool wait);
    // A termination request (platform/Termination.h) closes every window, as their user would.
    void CloseOnTerminationRequest();

    // Helpers for backends.
    WindowObject* Live(WindowHandle window) const;
    void Queue(const Message& message, bool front = false);
    // Activation as a window manager does it: the application and the window become active.
    void Activate(WindowObject* window);
    void Deactivate(WindowObject* window);
    // Sends WM_SIZE when the client size differs from the one last reported.
    void ReportSize(WindowObject& window, uint32_t kind = SIZE_RESTORED);

    std::map<std::string, WindowClass> classes_;
    std::vector<std::unique_ptr<WindowObject>> windows_;
    std::deque<Message> queue_;
    WindowObject* active_ = nullptr;
    bool quitPending_ = false;
    int quitCode_ = 0;

  private:
    // Journal support: whether the code running is the backend's native pump (not a procedure it
    // sent to), and whether that pump's events are dropped (playback).
    bool NoteNative(uint8_t kind, WindowObject* window, uint32_t message, uint64_t wParam, int64_t lParam);
    void Replay(uint8_t kind, uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam);
    bool nativeRunning_ = false;
    bool discardNative_ = false;
};

// Windows-style message parameter packing.
inline LParam MakeLParam(int low, int high) {
    return static_cast<LParam>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}

} // namespace platform
