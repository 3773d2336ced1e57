/*
 * Holds the process-wide backend choice.
 */
#include "platform/Platform.h"
#include "platform/Desktop.h"

namespace platform {

namespace {
Backend& Selected() {
    // Initialised on first use, so the default never overwrites an earlier selection.
    static Backend backend = DesktopBackend();
    return backend;
}
} // namespace

void SelectBackend(Backend backend) { Selected() = backend; }
Backend CurrentBackend() { return Selected(); }

} // namespace platform
