#include "platform/Notify.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    const char* kind = (flags & 0xF0) == MB_ICONERROR     ? "error"
                       : (flags & 0xF0) == MB_ICONWARNING ? "warning"
                                                          : "message";
    std::fprintf(stderr, "[%s] %s: %s\n", kind, caption.c_str(), text.c_str());
    std::fflush(stderr);
    return IDOK;
}

std::string LogViewerAddress(const std::string& viewerTitle) {
    // Abstract socket names need no file and vanish with the viewer. The user id keeps the viewers
    // of different users on one machine apart.
    std::string name = "vantor-logviewer/" + std::to_string(::getuid()) + "/";
    for (char c : viewerTitle)
        name += (c == '/' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return name;
}

namespace {
// Fills an abstract address (leading zero byte) and returns its length, 0 when the name is too long.
socklen_t MakeAddress(const std::string& name, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof(addr.sun_path)) return 0;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

int SenderSocket() {
    // One socket for the whole run; messages are addressed one by one.
    static int fd = [] {
        int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s >= 0) {
            // A viewer that stops reading must not freeze the program for good.
            timeval tv{1, 0};
            ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
        }
        return s;
    }();
    return fd;
}
} // namespace

bool SendToLogViewer(const std::string& viewerTitle, const void* data, size_t size) {
    sockaddr_un addr;
    socklen_t len = MakeAddress(LogViewerAddress(viewerTitle), addr);
    int fd = SenderSocket();
    if (len == 0 || fd < 0) return false;
    for (;;) {
        ssize_t n = ::sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), len);
        if (n >= 0) return true;
        if (errno != EINTR) return false; // ECONNREFUSED / ENOENT: nobody listens
    }
}

bool LogViewerListening(const std::string& viewerTitle) {
    // A zero-length datagram is a probe: the viewer ignores it.
    return SendToLogViewer(viewerTitle, "", 0);
}

} // namespace platform
