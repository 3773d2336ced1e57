#pragma once
// Automation hooks of the headless window backend: they put the messages a user's keyboard, mouse
// and window frame would produce into the message queue of the main window (the newest window that
// still exists). The messages are handled by the next message pump, as real input would be. Each
// call returns false when there is no window to send to. The keyboard and mouse themselves are
// driven through HeadlessInput.h.

#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

WindowHandle MainWindow();

// Connects the scripted keyboard and mouse of HeadlessInput.h to the main window (of the backend
// in use, the SDL one included): from then on every change made there also queues the key,
// mouse-move, button and wheel messages a real device would cause. Replaces any other sink.
void ConnectInputToWindow();
void DisconnectInputFromWindow();

// Character messages, one per byte (Windows-1252), as typed text produces them.
bool PostChar(uint8_t code);
bool PostText(const std::string& text);

// The frame's close button.
bool PostClose();
// The window gains or loses the focus (activation messages, sent at once).
bool ActivateWindow(bool active);
// The user resizes the window's client area (size message, sent at once).
bool ResizeClient(int width, int height);

// The page last presented to the main window, 0x00RRGGBB, page size. False when none was.
bool LastPresented(std::vector<uint32_t>& pixels, int& width, int& height);
int PresentCount();
bool CursorVisible();

// Drops every queued message and a pending quit (between tests).
void DiscardMessages();

} // namespace platform::headless
