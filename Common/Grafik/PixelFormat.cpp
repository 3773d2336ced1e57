/*
 * Fixed lookup tables between pixel format ids, depths and sizes; a new format needs a case in
 * each switch that should know it, or it falls to the default of 0.
 */
#include "Common/Grafik/PixelFormat.h"

namespace Nuvo::Graphic {

int BitsPerPixel(PixelFormat format) {
    switch (format) {
    case PF_P8:
    case PF_A8:
        return 8;
    case PF_A1R5G5B5:
    case PF_R5G6B5:
    case PF_A4R4G4B4:
        return 16;
    // Differs from the storage size, which is two bytes, so buffer sizes should come from
    // BytesPerPixel.
    case PF_X1R5G5B5:
        return 15;
    case PF_R8G8B8:
        return 24;
    case PF_X8R8G8B8:
    case PF_A8R8G8B8:
        return 32;
    case PF_P4:
        return 4;
    case PF_P1:
        return 1;
    case PF_P2:
        return 2;
    default:
        return 0;
    }
}

int BytesPerPixel(PixelFormat format) {
    switch (format) {
    case PF_P8:
    case PF_A8:
        return 1;
    case PF_A1R5G5B5:
    case PF_X1R5G5B5:
    case PF_R5G6B5:
    case PF_A4R4G4B4:
        return 2;
    case PF_R8G8B8:
        return 3;
    case PF_X8R8G8B8:
    case PF_A8R8G8B8:
        return 4;
    default:
        return 0;
    }
}

// The X formats answer false: PF_X8R8G8B8 is as wide as PF_A8R8G8B8 but has no alpha.
bool HasAlpha(PixelFormat format) {
    return format == PF_A1R5G5B5 || format == PF_A8R8G8B8 || format == PF_A8 || format == PF_A4R4G4B4;
}

// BitsPerPixel gives the same depth back for the depths listed here, but the reverse can lose the
// format: PF_A8 has depth 8, which maps to PF_P8.
PixelFormat FormatFromDepth(int depth) {
    switch (depth) {
    case 1:
        return PF_P1;
    case 2:
        return PF_P2;
    case 4:
        return PF_P4;
    case 8:
        return PF_P8;
    case 15:
        return PF_X1R5G5B5;
    case 16:
        return PF_R5G6B5;
    case 24:
        return PF_R8G8B8;
    case 32:
        return PF_X8R8G8B8;
    default:
        return 0;
    }
}

int PaletteEntries(PixelFormat format) {
    switch (format) {
    case PF_P8:
        return 256;
    case PF_P4:
        return 16;
    case PF_P2:
        return 4;
    case PF_P1:
        return 2;
    default:
        return 0;
    }
}

} // namespace Nuvo::Graphic
