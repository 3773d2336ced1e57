// logpipeprobe.exe PROGRAM ARGS...: a stand-in for the log viewer on Windows. It opens the viewer's
// named pipe (the name the platform gives for "Logwell V2"), starts the program, and prints every
// line the program sends until the program ends. Exit status: the program's.
#include "platform/Notify.h"
#include "platform/win32/Win32Api.h"

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: logpipeprobe PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::wstring name = platform::win32::Widen(platform::LogViewerAddress(platform::kLogViewerTitle));
    HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 65536, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot create the pipe (%lu)\n", ::GetLastError());
        return 2;
    }
    std::wstring command;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command += L' ';
        command += L'"' + std::wstring(argv[i]) + L'"';
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "cannot start the program (%lu)\n", ::GetLastError());
        return 2;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool connected = ::ConnectNamedPipe(pipe, &overlapped) != 0 || ::GetLastError() == ERROR_PIPE_CONNECTED;
    if (!connected && ::GetLastError() == ERROR_IO_PENDING) {
        HANDLE both[2] = {overlapped.hEvent, process.hProcess};
        connected = ::WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
    }
    int lines = 0;
    if (connected) {
        // One message per line; the program's end breaks the pipe.
        for (;;) {
            char buffer[4096];
            DWORD got = 0;
            ::ResetEvent(overlapped.hEvent);
            BOOL ok = ::ReadFile(pipe, buffer, sizeof buffer - 1, nullptr, &overlapped);
            if (!ok && ::GetLastError() != ERROR_IO_PENDING && ::GetLastError() != ERROR_MORE_DATA) break;
            if (!::GetOverlappedResult(pipe, &overlapped, &got, TRUE) && ::GetLastError() != ERROR_MORE_DATA) break;
            if (got == 0) continue; // a probe
            buffer[got] = 0;
            std::printf("line: %s", buffer);
            ++lines;
        }
    }
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    std::printf("%d lines received; the program ended with %lu\n", lines, status);
    std::fflush(stdout);
    return static_cast<int>(status);
}
