// inputprobe: shows what the input layer sees. It opens a window through the platform's window
// service (SDL2 unless --headless), starts the DirectInput-style input service on it and prints a
// line "held: <codes>" with every key code held whenever that set changes, and "window" lines for
// activation changes. It stops after --seconds (default 10), or when every code given with
// --until is held at once (exit 0; a timeout then exits 1). With --mouse it also prints
// "mouse: <x> <y>" whenever the cursor position the service reports changes.
//
//   inputprobe [--seconds N] [--until CODE]... [--mouse] [--headless]

#include "framework/DebugService.h"
#include "framework/Environment.h"
#include "framework/Win32Window.h"
#include "input/CDXInput.h"
#include "input/KeyCodes.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    double seconds = 10;
    std::vector<int> until;
    bool headless = false;
    bool mouse = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--until") && i + 1 < argc)
            until.push_back(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--headless"))
            headless = true;
        else if (!std::strcmp(argv[i], "--mouse"))
            mouse = true;
        else {
            std::fprintf(stderr,
                         "usage: inputprobe [--seconds N] [--until CODE]... [--mouse] [--headless]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::SelectBackend(headless ? platform::Backend::Headless : platform::Backend::Sdl2);

    Nuvo::Environment& env = Nuvo::GetEnvironment();
    Nuvo::DebugService logger;
    env.SetService("Logger", &logger);
    int status = 1;
    {
        Strata::Win32Window window;
        Strata::WindowDescription description;
        description.caption = "Input probe";
        description.width = 320;
        description.height = 200;
        if (!window.Create(description)) {
            std::fprintf(stderr, "inputprobe: cannot open a window\n");
            env.RemoveService("Logger");
            return 2;
        }
        Strata::CDXInput input;
        if (!input.Initialize(&env)) {
            std::fprintf(stderr, "inputprobe: the input service did not start\n");
            env.RemoveService("Logger");
            return 2;
        }
        std::printf("window ready\n");
        std::printf("devices:");
        for (int d = 0; !input.DeviceName(d).empty(); ++d)
            std::printf(" [%s]", input.DeviceName(d).c_str());
        std::printf("\n");

        platform::Window& pw = platform::GetWindow();
        const uint32_t start = platform::TickCount();
        std::set<int> last;
        bool wasActive = input.IsActive();
        std::printf("window %s\n", wasActive ? "active" : "inactive");
        bool quit = false;
        int lastX = -1, lastY = -1;
        while (!quit && platform::TickCount() - start < static_cast<uint32_t>(seconds * 1000)) {
            platform::Message m;
            while (pw.PeekMessage(m, true)) {
                if (m.message == platform::WM_QUIT) quit = true;
                pw.TranslateMessage(m);
                pw.DispatchMessage(m);
            }
            input.TaskRun();
            input.EndPass(); // each round is one pass of a loop
            if (input.IsActive() != wasActive) {
                wasActive = input.IsActive();
                std::printf("window %s\n", wasActive ? "active" : "inactive");
            }
            if (mouse && (input.MouseX() != lastX || input.MouseY() != lastY)) {
                lastX = input.MouseX();
                lastY = input.MouseY();
                std::printf("mouse: %d %d\n", lastX, lastY);
            }
            std::set<int> held;
            for (int code = 1; code < Strata::KEY_CODE_COUNT; ++code)
                if (input.KeyPressed(code)) held.insert(code);
            if (held != last) {
                std::string line = "held:";
                for (int code : held) {
                    line += ' ';
                    line += std::to_string(code);
                }
                std::printf("%s\n", line.c_str());
                // The virtual keys behind them, by name.
                std::string names = "keys:";
                for (int v = 1; v < input.VKeyCount(); ++v) {
                    if (!input.VKeyPressed(v)) continue;
                    names += " [";
                    names += input.VKeyName(v);
                    names += ']';
                }
                std::printf("%s\n", names.c_str());
                last = held;
            }
            if (!until.empty()) {
                bool all = true;
                for (int code : until)
                    all = all && held.count(code);
                if (all) {
                    status = 0;
                    break;
                }
            }
            if (headless) platform::AdvanceVirtual();
            platform::SleepMs(5);
        }
        if (until.empty()) status = 0;
        input.Release();
    }
    env.RemoveService("Logger");
    return status;
}
