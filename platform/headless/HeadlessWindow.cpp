#include "platform/headless/HeadlessWindow.h"

#include "platform/Stretch.h"

namespace platform::headless {

HeadlessWindow& HeadlessWindowBackend() {
    // Never destroyed: window calls may still come from objects destroyed at process exit.
    static HeadlessWindow* backend = new HeadlessWindow;
    return *backend;
}

std::unique_ptr<WindowObject> HeadlessWindow::NewObject() {
    return std::make_unique<HeadlessWindowObject>();
}

bool HeadlessWindow::CreateNative(WindowObject&) {
    return true;
}

void HeadlessWindow::DestroyNative(WindowObject& window) {
    auto& w = static_cast<HeadlessWindowObject&>(window);
    w.frame.clear();
    w.frame.shrink_to_fit();
}

void HeadlessWindow::ShowNative(WindowObject&, bool) {}

void HeadlessWindow::FullscreenNative(WindowObject& window, bool fullscreen) {
    if (fullscreen) {
        window.width = kScreenWidth;
        window.height = kScreenHeight;
    } else {
        window.x = window.restoreRect.left;
        window.y = window.restoreRect.top;
        window.width = window.restoreRect.Width();
        window.height = window.restoreRect.Height();
    }
}

bool HeadlessWindow::PumpNative(bool) {
    // No event source: everything arrives through the queue.
    return false;
}

int HeadlessWindow::GetSystemMetric(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return kScreenWidth;
    case SM_CYSCREEN:
        return kScreenHeight;
    default:
        return 0;
    }
}

void HeadlessWindow::SetCursorVisible(WindowHandle window, bool visible) {
    if (WindowObject* w = Live(window)) static_cast<HeadlessWindowObject*>(w)->cursorVisible = visible;
}

bool HeadlessWindow::Present(WindowHandle window, const PixelSource& page, bool stretch, int scrollX,
                             int scrollY) {
    auto* w = static_cast<HeadlessWindowObject*>(Live(window));
    if (w == nullptr) return false;
    // Keep the page as it is (unstretched): the page is what tests compare. The buffer is reused
    // from one present to the next; a failed conversion leaves the last frame as it was.
    const size_t size = static_cast<size_t>(page.width > 0 ? page.width : 0) * (page.height > 0 ? page.height : 0);
    if (size == 0) return false;
    if (w->frame.size() != size || w->frameWidth != page.width) {
        std::vector<uint32_t> copy(size);
        if (!PresentToXrgb(page, copy.data(), page.width, page.height, page.width * 4, true, 0, 0)) return false;
        w->frame = std::move(copy);
    } else if (!PresentToXrgb(page, w->frame.data(), page.width, page.height, page.width * 4, true, 0, 0)) {
        return false;
    }
    (void)stretch;
    (void)scrollX;
    (void)scrollY;
    w->frameWidth = page.width;
    w->frameHeight = page.height;
    ++w->presentCount;
    return true;
}

void HeadlessWindow::DrawSplashText(WindowHandle, const std::string&) {}

void HeadlessWindow::DiscardMessages() {
    queue_.clear();
    quitPending_ = false;
}

} // namespace platform::headless
