#pragma once
// A private X server for one test and the programs running in it. Xvfb picks a free display
// number itself and reports it when it is ready (-displayfd), so tests never collide with each
// other or with a desktop, and never wait on a server that did not start. There is no window
// manager. Every wait has a deadline and every process started here is ended with the session.

#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace XSession {

// True when the command can be found on the PATH.
inline bool Have(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Polls `done` every 50 ms until it holds or `seconds` have passed.
inline bool WaitUntil(double seconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Ends a child process: SIGTERM, then SIGKILL when it has not gone within two seconds.
inline void EndProcess(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!WaitUntil(2.0, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid = -1;
}

// An RGB picture read from a PNG file.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    // True when the rectangle holds the same pixels in both pictures.
    bool SameIn(const Picture& other, int x0, int y0, int x1, int y1) const {
        if (width != other.width || height != other.height) return false;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) != other.At(x, y)) return false;
        return true;
    }
};

inline bool ReadPng(const std::string& file, Picture& picture) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

class Server {
  public:
    ~Server() {
        for (pid_t& pid : programs)
            EndProcess(pid);
        EndProcess(server);
    }

    // Starts Xvfb with one screen of this size; false (with the reason in `error`) when it does
    // not report its display within 20 seconds.
    bool Start(int width, int height, const std::string& logFile) {
        std::fflush(nullptr); // nothing buffered here is written twice by the child
        int fds[2];
        if (::pipe(fds) != 0) return Fail("pipe failed");
        server = ::fork();
        if (server == 0) {
            ::close(fds[0]);
            if (!std::freopen(logFile.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout))
                ::_exit(127);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) return Fail("Xvfb reported no display");
        display = ":" + number;
        return true;
    }

    // Starts a program in `folder` with this server as its display, output to out.txt/err.txt.
    pid_t Launch(const std::string& folder, const std::vector<std::string>& arguments) {
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            if (!std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) ::_exit(126);
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("SDL_VIDEODRIVER");
            std::vector<char*> argv;
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid > 0) programs.push_back(pid);
        return pid;
    }

    // Runs a tool (xdotool, import) against this server with a time limit; its standard output.
    std::string Tool(const std::string& command, int* status = nullptr, bool withErrors = false) const {
        const std::string full =
            "DISPLAY=" + display + " timeout 30 " + command + (withErrors ? " 2>&1" : " 2>/dev/null");
        std::string out;
        if (FILE* p = ::popen(full.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof(buffer), p))
                out += buffer;
            const int rc = ::pclose(p);
            if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        return out;
    }

    // The first window whose name matches, waited for up to `seconds`; empty when none appeared.
    std::string FindWindow(const std::string& name, double seconds) const {
        std::string id;
        WaitUntil(seconds, [&] {
            id = Tool("xdotool search --name " + Quoted(name));
            id = id.substr(0, id.find('\n'));
            return !id.empty();
        });
        return id;
    }

    // The window's size as "WxH".
    std::string Size(const std::string& window) const {
        const std::string out = Tool("xdotool getwindowgeometry " + window);
        const size_t at = out.find("Geometry: ");
        return at == std::string::npos ? std::string() : out.substr(at + 10);
    }

    // A screenshot of a window ("root" for the whole screen) read back; false when two tries
    // failed (a busy machine may make one fail).
    bool Capture(const std::string& window, const std::string& file, Picture& picture) const {
        for (int attempt = 0; attempt < 2; ++attempt) {
            int status = -1;
            captureError = Tool("import -window " + window + " " + Quoted(file), &status, true);
            if (status == 0 && ReadPng(file, picture)) return true;
            captureError += " (status " + std::to_string(status) + ")";
        }
        return false;
    }
    // What import said when the last capture failed.
    mutable std::string captureError;

    static std::string Quoted(const std::string& s) {
        std::string q = "'";
        for (char c : s)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    std::string display;
    std::string error;

  private:
    bool Fail(const std::string& why) {
        error = why;
        return false;
    }
    pid_t server = -1;
    std::vector<pid_t> programs;
};

} // namespace XSession
