#pragma once
// Telling the user and the developer: a message box, and the external log viewer. The viewer is a
// separate program (tools/logwell) listening on a local datagram socket named after its title;
// every line is one datagram. Nothing depends on the viewer being there.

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

// The socket address of the viewer with this title (an abstract Unix-domain name on Linux).
std::string LogViewerAddress(const std::string& viewerTitle);

// Sends `size` bytes as one message to the viewer if one is listening. Returns false and sends
// nothing when no viewer listens.
bool SendToLogViewer(const std::string& viewerTitle, const void* data, size_t size);
// True when a viewer with this title is listening right now.
bool LogViewerListening(const std::string& viewerTitle);

} // namespace platform
