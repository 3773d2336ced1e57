#include "platform/Notify.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <mutex>

namespace platform {

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    const char* kind = (flags & 0xF0) == MB_ICONERROR     ? "error"
                       : (flags & 0xF0) == MB_ICONWARNING ? "warning"
                                                          : "message";
    std::fprintf(stderr, "[%s] %s: %s\n", kind, caption.c_str(), text.c_str());
    std::fflush(stderr);
    return IDOK;
}

namespace {
// True when `path` is a folder itself (no link), owned by this user, that nobody else may use.
bool PrivateFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// The user's private runtime folder for the program (made when missing and `create` is set);
// empty when there is none or the one there could be used by someone else.
std::string RuntimeFolder(bool create) {
    std::string base;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg != nullptr && xdg[0] == '/' && PrivateFolder(xdg)) base = std::string(xdg) + "/vantor";
    if (base.empty()) base = "/tmp/vantor-" + std::to_string(::getuid());
    if (create && ::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return PrivateFolder(base) ? base : std::string();
}

std::string ViewerSocketPath(const std::string& viewerTitle, bool create) {
    const std::string folder = RuntimeFolder(create);
    if (folder.empty()) return std::string();
    std::string name = folder + "/logviewer-";
    for (char c : viewerTitle)
        name += (c == '/' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return name;
}

// Fills a Unix-domain address for a socket file and returns its length, 0 when the path is too long.
socklen_t MakeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() + 1 > sizeof(addr.sun_path)) return 0;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

// The one connection to a viewer, kept for the whole run (the sound thread may log too).
struct ViewerLink {
    std::mutex lock;
    int fd = -1;
    std::string title;
};

ViewerLink& Link() {
    static ViewerLink link;
    return link;
}

void Disconnect(ViewerLink& link) {
    if (link.fd >= 0) ::close(link.fd);
    link.fd = -1;
    link.title.clear();
}

// Connects to the viewer of this title when one of this user's listens and takes the connection
// at once. Never waits.
bool Connect(ViewerLink& link, const std::string& viewerTitle) {
    Disconnect(link);
    // Sending never makes the folder: without it no viewer can be listening.
    const std::string path = ViewerSocketPath(viewerTitle, false);
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return false;
    sockaddr_un addr;
    const socklen_t len = MakeAddress(path, addr);
    if (len == 0) return false;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A viewer that does not accept (its queue is full) is not waited for: connect fails at once.
    ucred peer{};
    socklen_t peerSize = sizeof(peer);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::getuid()) {
        ::close(fd);
        return false;
    }
    link.fd = fd;
    link.title = viewerTitle;
    return true;
}

// True when the connection is still open at the viewer's end.
bool Alive(const ViewerLink& link) {
    if (link.fd < 0) return false;
    pollfd p{link.fd, POLLOUT, 0};
    return ::poll(&p, 1, 0) >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}
} // namespace

std::string LogViewerAddress(const std::string& viewerTitle) {
    return ViewerSocketPath(viewerTitle, true);
}

bool SendToLogViewer(const std::string& viewerTitle, const void* data, size_t size) {
    ViewerLink& link = Link();
    const std::lock_guard<std::mutex> hold(link.lock);
    if (link.fd >= 0 && link.title != viewerTitle) Disconnect(link);
    // A second try after a broken connection reaches a viewer that was started again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (link.fd < 0 && !Connect(link, viewerTitle)) return false;
        for (;;) {
            const ssize_t n = ::send(link.fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0) return true;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == EMSGSIZE)
                return false; // the viewer is behind: this line is dropped, the game goes on
            break;
        }
        Disconnect(link);
    }
    return false;
}

bool LogViewerListening(const std::string& viewerTitle) {
    ViewerLink& link = Link();
    const std::lock_guard<std::mutex> hold(link.lock);
    if (link.fd >= 0 && link.title == viewerTitle && Alive(link)) return true;
    return Connect(link, viewerTitle);
}

} // namespace platform
