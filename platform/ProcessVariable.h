#pragma once
// Variables of the process environment.

namespace platform {

// Sets a variable of the process environment, seen by std::getenv here and in modules loaded later.
void SetProcessVariable(const char* name, const char* value);

} // namespace platform
