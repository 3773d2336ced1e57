#include "platform/Platform.h"

namespace platform {

namespace {
Backend g_backend = Backend::Sdl2;
}

void SelectBackend(Backend backend) { g_backend = backend; }
Backend CurrentBackend() { return g_backend; }

} // namespace platform
