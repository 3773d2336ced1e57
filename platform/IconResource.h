#pragma once
// Icons built into the program, found by the resource number a window class names, as Windows
// finds the icons of a program's resources. The program's own icon is compiled in from a source
// that tools/iconmake writes at build time.

#include <cstdint>

namespace platform {

struct IconResource {
    int id = 0;
    int width = 0;
    int height = 0;
    const uint32_t* argb = nullptr; // width x height pixels 0xAARRGGBB, row by row
};

// Makes an icon findable; a static object of this type registers it when the program starts.
struct IconRegistration {
    IconRegistration(int id, int width, int height, const uint32_t* argb);
};

// The icon registered under `id`, or null.
const IconResource* FindIconResource(int id);

} // namespace platform
