/*
 * Collects the variable arguments into a va_list and hands them to DebugOutputV for formatting.
 */
#include "Common/Grafik/GfxLog.h"

#include "framework/Debug.h"

#include <cstdarg>

namespace Nuvo::Graphic {

void GfxLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugOutputV(format, args);
    va_end(args);
}

} // namespace Nuvo::Graphic
