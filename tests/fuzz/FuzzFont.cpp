// A font file: load it and write text with it.
#include "Common/Grafik/Font.h"
#include "Common/Grafik/GFXPage.h"
#include "FuzzFile.h"
#include "framework/Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Nuvo::DebugCapture quiet;
    quiet.Clear(); // keeps the diagnostics of one input only, not of millions
    const std::string path = fuzz::WriteInput(data, size, ".igf");
    Nuvo::Graphic::Font font(false);
    if (!font.Load(path.c_str())) return 0;
    Nuvo::Graphic::MemoryPage page(64, 16, 16);
    font.PutString(&page, -2, 3, "AZaz09 !?");
    return 0;
}
