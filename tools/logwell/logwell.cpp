// logwell: listens where the engine sends its diagnostic lines (the "Logwell V2" viewer socket, in
// the user's private runtime folder) and prints each line to standard output as it arrives. Only
// programs of the same user are let in.
//
//   logwell [--title TITLE] [--count N] [--quiet]
//     --title  listen as the viewer with this title (default "Logwell V2")
//     --count  exit after N lines
//     --timeout  exit (status 3) when no line arrives for SECONDS
//     --quiet  no "listening" note on standard error
//     --raw    print the bytes as sent (default: the engine's Windows-1252 text shown as UTF-8)

#include "platform/Notify.h"

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: logwell [--title TITLE] [--count N] [--timeout SECONDS] [--quiet] [--raw]\n");
    return 2;
}

// Windows-1252 to UTF-8 (the engine's texts are Windows-1252; terminals speak UTF-8).
std::string ToUtf8(const char* data, size_t size) {
    static const char16_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                     0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        unsigned char b = static_cast<unsigned char>(data[i]);
        unsigned c = b < 0x80 ? b : b < 0xA0 ? k80[b - 0x80] : b;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

int main(int argc, char** argv) {
    std::string title = platform::kLogViewerTitle;
    long count = -1;
    long timeout = 0;
    bool quiet = false;
    bool raw = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--title" && i + 1 < argc) {
            title = argv[++i];
        } else if (arg == "--count" && i + 1 < argc) {
            char* end = nullptr;
            count = std::strtol(argv[++i], &end, 10);
            if (!end || *end || count < 1) return Usage();
        } else if (arg == "--timeout" && i + 1 < argc) {
            char* end = nullptr;
            timeout = std::strtol(argv[++i], &end, 10);
            if (!end || *end || timeout < 1) return Usage();
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--raw") {
            raw = true;
        } else {
            return Usage();
        }
    }

    const std::string path = platform::LogViewerAddress(title);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty()) {
        std::fprintf(stderr, "logwell: no private runtime folder to listen in (see XDG_RUNTIME_DIR)\n");
        return 1;
    }
    if (path.size() + 1 > sizeof(addr.sun_path)) {
        std::fprintf(stderr, "logwell: title too long\n");
        return 1;
    }
    std::memcpy(addr.sun_path, path.data(), path.size());
    const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("logwell: socket");
        return 1;
    }
    bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    if (!bound && errno == EADDRINUSE) {
        // A socket file is there: another viewer, or one left by a viewer that ended abruptly.
        int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const bool taken = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), len) == 0;
        if (probe >= 0) ::close(probe);
        if (taken) {
            std::fprintf(stderr, "logwell: another viewer titled \"%s\" is already listening\n",
                         title.c_str());
            return 1;
        }
        ::unlink(path.c_str());
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    }
    if (!bound) {
        std::perror("logwell: bind");
        return 1;
    }
    if (::listen(fd, 16) != 0) {
        std::perror("logwell: listen");
        ::unlink(path.c_str());
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    if (!quiet) std::fprintf(stderr, "logwell: listening as \"%s\"\n", title.c_str());

    std::vector<char> buffer(1 << 20);
    const uid_t me = ::getuid();
    std::vector<int> clients;
    long shown = 0;
    int status = 0;
    long quietMs = 0;
    while (!g_stop && (count < 0 || shown < count)) {
        std::vector<pollfd> fds{{fd, POLLIN, 0}};
        for (int c : clients)
            fds.push_back({c, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), 200);
        if (ready < 0) {
            if (errno == EINTR) continue;
            std::perror("logwell: poll");
            status = 1;
            break;
        }
        if (ready == 0) {
            quietMs += 200;
            if (timeout > 0 && quietMs >= timeout * 1000) {
                status = 3; // --timeout: nothing arrived
                break;
            }
            continue;
        }
        if (fds[0].revents & POLLIN) {
            int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                // Only the same user's programs are trusted to write here.
                ucred peer{};
                socklen_t size = sizeof(peer);
                if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == me)
                    clients.push_back(c);
                else
                    ::close(c);
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            const int c = fds[i].fd;
            ssize_t n = ::recv(c, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) {
                ::close(c);
                clients.erase(std::find(clients.begin(), clients.end(), c));
                continue;
            }
            quietMs = 0;
            size_t size = static_cast<size_t>(n);
            if (buffer[size - 1] == '\0') --size; // the sender counts the terminating zero
            std::string text = raw ? std::string(buffer.data(), size) : ToUtf8(buffer.data(), size);
            if (text.empty() || text.back() != '\n') text += '\n';
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
            if (++shown == count) break;
        }
    }
    for (int c : clients)
        ::close(c);
    ::close(fd);
    ::unlink(path.c_str());
    return status;
}
