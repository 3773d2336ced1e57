#pragma once
// Telling the user and the developer: a message box, and the external log viewer. The viewer is a
// separate program (tools/logwell) listening on a local sequenced-packet socket named after its
// title, in a folder only this user may use; every line is one packet. The program talks only to
// a viewer run by the same user, and never waits for one: lines a slow viewer cannot take are
// dropped. Nothing depends on the viewer being there.

#include <cstddef>
#include <string>

namespace platform {

// Message-box flags and answers (Windows values).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;

// Shows the text to the user (on Linux without a window system: stderr). Returns IDOK.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags = MB_OK);

// The title of the engine's log viewer.
constexpr const char* kLogViewerTitle = "Logwell V2";

// The socket address of the viewer with this title: a socket file in the user's private runtime
// folder ($XDG_RUNTIME_DIR/vantor, else /tmp/vantor-UID), which is created (mode 0700) when
// missing. Empty when no such folder can be had, or one is there but not private to this user.
std::string LogViewerAddress(const std::string& viewerTitle);

// Sends `size` bytes as one message to the viewer if one run by this user is listening. Returns
// false when none listens or it cannot take the message at once (then the message is dropped).
bool SendToLogViewer(const std::string& viewerTitle, const void* data, size_t size);
// True when a viewer with this title is listening right now.
bool LogViewerListening(const std::string& viewerTitle);

} // namespace platform
