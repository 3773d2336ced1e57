#pragma once
// Diagnostics of the graphics layer: every message goes to the engine's debug output.

namespace Nuvo::Graphic {

// printf-style; the message is handed on exactly as formatted.
void GfxLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Nuvo::Graphic
