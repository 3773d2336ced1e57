// Message boxes and the log viewer on Windows. The viewer listens on a named pipe whose name
// carries the user's security id; a pipe is used only when the process serving it runs as the
// current user, so another user on the machine can neither read the lines nor pose as the viewer.
#include "platform/Notify.h"

#include "platform/Cp1252.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Api.h"

#include <sddl.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    const char* kind = (flags & 0xF0) == MB_ICONERROR     ? "error"
                       : (flags & 0xF0) == MB_ICONWARNING ? "warning"
                                                          : "message";
    std::fprintf(stderr, "[%s] %s: %s\n", kind, caption.c_str(), text.c_str());
    std::fflush(stderr);
    // A scripted headless run has nobody to click the box away.
    if (CurrentBackend() == Backend::Win32) {
        ::MessageBoxW(nullptr, win32::Widen(Cp1252ToUtf8(text)).c_str(),
                      win32::Widen(Cp1252ToUtf8(caption)).c_str(), flags | MB_TASKMODAL);
    }
    return IDOK;
}

namespace {

// The user's security id, as a binary SID and as text ("S-1-5-21-...").
struct UserSid {
    std::vector<uint8_t> sid;
    std::string text;
};

std::vector<uint8_t> ProcessUser(HANDLE process);

const UserSid& CurrentUser() {
    static const UserSid user = [] {
        UserSid u;
        u.sid = ProcessUser(::GetCurrentProcess());
        LPWSTR text = nullptr;
        if (!u.sid.empty() && ::ConvertSidToStringSidW(u.sid.data(), &text)) {
            u.text = win32::Narrow(text);
            ::LocalFree(text);
        }
        return u;
    }();
    return user;
}

// The user of a process, as a binary SID; empty when it cannot be read.
std::vector<uint8_t> ProcessUser(HANDLE process) {
    std::vector<uint8_t> sid;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return sid;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<uint8_t> buffer(size);
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        sid.assign(static_cast<uint8_t*>(user), static_cast<uint8_t*>(user) + ::GetLengthSid(user));
    }
    ::CloseHandle(token);
    return sid;
}

// True when the process serving the pipe runs as the current user.
bool ServedByUser(HANDLE pipe) {
    const UserSid& user = CurrentUser();
    ULONG pid = 0;
    if (user.sid.empty() || !::GetNamedPipeServerProcessId(pipe, &pid)) return false;
    HANDLE server = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!server) return false;
    std::vector<uint8_t> serverUser = ProcessUser(server);
    ::CloseHandle(server);
    return !serverUser.empty() && ::EqualSid(serverUser.data(), const_cast<uint8_t*>(user.sid.data()));
}

struct ViewerConnection {
    std::mutex mutex;
    std::string address;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    ULONGLONG nextTry = 0;
};

ViewerConnection& Connection() {
    static ViewerConnection connection;
    return connection;
}

void Disconnect(ViewerConnection& c) {
    if (c.pipe != INVALID_HANDLE_VALUE) ::CloseHandle(c.pipe);
    c.pipe = INVALID_HANDLE_VALUE;
}

// Opens the viewer's pipe. Without a viewer it tries again at most twice a second, so a program
// that logs a lot does not ask the system for the pipe on every line.
bool Connect(ViewerConnection& c, const std::string& address) {
    if (c.pipe != INVALID_HANDLE_VALUE && c.address == address) return true;
    Disconnect(c);
    const ULONGLONG now = ::GetTickCount64();
    if (c.address == address && now < c.nextTry) return false;
    c.address = address;
    c.nextTry = now + 500;
    // The viewer may identify the program's user but not act in its name.
    HANDLE pipe = ::CreateFileW(win32::Widen(address).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return false;
    if (!ServedByUser(pipe)) {
        ::CloseHandle(pipe);
        return false;
    }
    c.pipe = pipe;
    return true;
}

// One message; a viewer that stops reading holds the program up for at most a second.
bool WriteMessage(HANDLE pipe, const void* data, size_t size) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped.hEvent) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(pipe, data, static_cast<DWORD>(size), nullptr, &overlapped) != 0;
    if (!ok && ::GetLastError() == ERROR_IO_PENDING) {
        if (::WaitForSingleObject(overlapped.hEvent, 1000) != WAIT_OBJECT_0) ::CancelIo(pipe);
        ok = ::GetOverlappedResult(pipe, &overlapped, &written, TRUE) != 0;
    } else if (ok) {
        ok = ::GetOverlappedResult(pipe, &overlapped, &written, TRUE) != 0;
    }
    ::CloseHandle(overlapped.hEvent);
    return ok && written == size;
}

} // namespace

std::string LogViewerAddress(const std::string& viewerTitle) {
    std::string name = "\\\\.\\pipe\\vantor-logviewer-" + CurrentUser().text + "-";
    for (char c : viewerTitle)
        name += (c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return name;
}

bool SendToLogViewer(const std::string& viewerTitle, const void* data, size_t size) {
    if (size > 0xFFFFFFFFu) return false;
    ViewerConnection& c = Connection();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!Connect(c, LogViewerAddress(viewerTitle))) return false;
    if (WriteMessage(c.pipe, data, size)) return true;
    Disconnect(c); // the viewer went away; look for it again later
    return false;
}

bool LogViewerListening(const std::string& viewerTitle) {
    // A zero-length message is a probe: the viewer ignores it.
    return SendToLogViewer(viewerTitle, "", 0);
}

} // namespace platform
