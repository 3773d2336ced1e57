#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

bool ChildProcessesAvailable() {
    return true;
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, const std::vector<std::pair<std::string, std::string>>& variables,
                         std::string& error) {
    Stop();
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    // Everything the child needs is made before the fork: after it only system calls run.
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& v : variables)
            replaced = replaced || entry.compare(0, v.first.size() + 1, v.first + "=") == 0;
        if (!replaced) environment.push_back(entry);
    }
    for (const auto& v : variables)
        environment.push_back(v.first + "=" + v.second);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return false;
    }
    if (child == 0) {
        // A process group of its own, so that it ends with everything it starts; it also ends
        // when the game dies (should the game die before the line below, it ends at once).
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        const int empty = ::open("/dev/null", O_RDWR);
        if (empty < 0 || ::dup2(empty, 0) < 0 || ::dup2(pipeEnds[1], 1) < 0 || ::dup2(empty, 2) < 0) ::_exit(127);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(child, child); // also from this side: Stop may come before the child ran at all
    ::close(pipeEnds[1]);
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    id = child;
    output = pipeEnds[0];
    return true;
}

void ChildProcess::Read(std::string& out) {
    if (output < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) { // every writer is gone
            ::close(output);
            output = -1;
        }
        return;
    }
}

bool ChildProcess::Ended(int& status) {
    if (id <= 0) return false;
    int raw = 0;
    const pid_t done = ::waitpid(id, &raw, WNOHANG);
    if (done == 0) return false;
    status = done == id && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Processes the child left behind in its group go with it.
    ::kill(-id, SIGKILL);
    id = 0;
    return true;
}

void ChildProcess::Stop() {
    if (id > 0) {
        ::kill(-id, SIGKILL);
        ::kill(id, SIGKILL);
        int raw = 0;
        while (::waitpid(id, &raw, 0) < 0 && errno == EINTR) {
        }
        id = 0;
    }
    if (output >= 0) {
        ::close(output);
        output = -1;
    }
}

} // namespace platform
