// A settings file: load it, read values the ways the game does, write it back.
#include "FuzzFile.h"
#include "framework/Debug.h"
#include "framework/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Nuvo::DebugCapture quiet;
    quiet.Clear(); // keeps the diagnostics of one input only, not of millions
    const std::string path = fuzz::WriteInput(data, size, ".ini");
    Nuvo::LocalRegistry settings;
    if (!settings.LoadText(path)) return 0;
    for (const auto& [key, value] : settings) {
        settings.GetInt(key);
        settings.GetFloat(key);
    }
    settings.SaveText(path + ".out");
    return 0;
}
