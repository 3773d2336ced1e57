/*
 * Feeds scripted input into the message queue and reads back what a window last showed. The hooks
 * look up the newest window on every call, so no handle is kept between calls. Scripted keyboard
 * and mouse changes reach the backend in use through the sink, while the other hooks address the
 * headless backend directly.
 */
#include "platform/headless/HeadlessWindowControl.h"

#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindow.h"

namespace platform::headless {

namespace {

HeadlessWindowObject* MainObject() {
    // The cast relies on the headless backend's records being HeadlessWindowObject; a null stays
    // null and the callers test for it.
    return static_cast<HeadlessWindowObject*>(HeadlessWindowBackend().Live(MainWindow()));
}

void QueueDeviceMessage(uint32_t message, WParam wParam, LParam lParam) {
    // A scripted run may use the real window backend too: the messages go to the main window of
    // whichever backend is in use.
    auto* backend = dynamic_cast<WindowBase*>(&GetWindow());
    // A backend not built on WindowBase has no PostInput, so the message is dropped.
    if (backend == nullptr) return;
    WindowHandle w = backend->NewestWindow();
    if (w == nullptr) return;
    backend->PostInput(w, message, wParam, lParam);
}

} // namespace

WindowHandle MainWindow() {
    return HeadlessWindowBackend().NewestWindow();
}

void ConnectInputToWindow() {
    SetMessageSink(QueueDeviceMessage);
}
void DisconnectInputFromWindow() {
    SetMessageSink(nullptr);
}

bool PostChar(uint8_t code) {
    WindowHandle w = MainWindow();
    if (w == nullptr) return false;
    return HeadlessWindowBackend().PostMessage(w, WM_CHAR, code, 1);
}

bool PostText(const std::string& text) {
    if (MainWindow() == nullptr) return false;
    // The unsigned type keeps bytes from 0x80 up positive: 0xE9 is posted as 233.
    for (unsigned char c : text)
        PostChar(c);
    return true;
}

bool PostClose() {
    WindowHandle w = MainWindow();
    if (w == nullptr) return false;
    return HeadlessWindowBackend().PostMessage(w, WM_CLOSE, 0, 0);
}

bool ActivateWindow(bool active) {
    HeadlessWindow& backend = HeadlessWindowBackend();
    WindowHandle w = MainWindow();
    if (w == nullptr) return false;
    SetActive(active); // the input devices' view of the active window
    if (active)
        backend.Activate(w);
    else
        backend.Deactivate(w);
    return true;
}

bool ResizeClient(int width, int height) {
    WindowHandle w = MainWindow();
    if (w == nullptr) return false;
    HeadlessWindowBackend().SetWindowPos(w, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    return true;
}

bool LastPresented(std::vector<uint32_t>& pixels, int& width, int& height) {
    HeadlessWindowObject* w = MainObject();
    // On failure the three outputs keep their old values; on success the caller gets its own copy
    // of the pixels.
    if (w == nullptr || w->presentCount == 0) return false;
    pixels = w->frame;
    width = w->frameWidth;
    height = w->frameHeight;
    return true;
}

int PresentCount() {
    HeadlessWindowObject* w = MainObject();
    return w ? w->presentCount : 0;
}

bool CursorVisible() {
    HeadlessWindowObject* w = MainObject();
    // Without a window the answer matches the initial value of the record's flag.
    return w ? w->cursorVisible : true;
}

void DiscardMessages() {
    HeadlessWindowBackend().DiscardMessages();
}

} // namespace platform::headless
