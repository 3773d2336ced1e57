#include "platform/ProcessVariable.h"

#include <cstdlib>

namespace platform {

void SetProcessVariable(const char* name, const char* value) {
    // The C runtime's copy and the process environment both change, so modules see it too.
    ::_putenv_s(name, value);
}

} // namespace platform
