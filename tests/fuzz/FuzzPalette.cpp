// A palette file in both forms.
#include "Common/Grafik/Palette.h"
#include "FuzzFile.h"
#include "framework/Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Nuvo::DebugCapture quiet;
    quiet.Clear(); // keeps the diagnostics of one input only, not of millions
    const std::string path = fuzz::WriteInput(data, size, ".pal");
    Nuvo::Graphic::Palette a;
    if (a.Load(path.c_str())) a.Red(a.GetCount() - 1);
    Nuvo::Graphic::Palette b;
    if (b.LoadPAL(path.c_str())) b.Blue(b.GetCount() - 1);
    return 0;
}
