/*
 * Sets an environment variable of this process, replacing any existing value.
 */
#include "platform/ProcessVariable.h"

#include <cstdlib>

namespace platform {

void SetProcessVariable(const char* name, const char* value) {
    ::setenv(name, value, 1);
}

} // namespace platform
