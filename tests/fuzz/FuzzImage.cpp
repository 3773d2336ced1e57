// An IGF picture of any tag: load it, draw it every way onto pages of several depths, convert it.
#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "Common/Grafik/Palette.h"
#include "framework/Debug.h"
#include "framework/MemoryStream.h"

using namespace Nuvo::Graphic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Nuvo::DebugCapture quiet;
    quiet.Clear(); // keeps the diagnostics of one input only, not of millions
    Nuvo::IO::MemoryStream stream;
    stream.Open(data, static_cast<int64_t>(size));
    Image image;
    if (!image.LoadFrom(stream)) return 0;
    const Palette& grey = Palette::GreyRamp(256);
    image.GetTransparentColorRGB(&grey);
    for (int depth : {8, 16, 32}) {
        MemoryPage page(24, 16, depth);
        for (uint32_t flags : {uint32_t{PUT_AUTO}, uint32_t{PUT_TRANSPARENT}, uint32_t{PUT_TRANSPARENT | PUT_MIRROR_X | PUT_MIRROR_Y}, 0u})
            image.PutImage(&page, -3, 2, flags);
    }
    ContextDescriptor view(image, &grey);
    Image copy(image);
    if (copy.GetWidth() * copy.GetHeight() < 4096) copy.Convert(16, &grey);
    return 0;
}
