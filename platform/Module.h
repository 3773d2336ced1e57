#pragma once
// Run-time modules (shared libraries): load by file name, look up an exported symbol, unload.

#include <string>

namespace platform {

struct ModuleObject; // opaque
using ModuleHandle = ModuleObject*;

// Loads the module; null when it cannot be loaded (*error gets the reason when given). A name
// without a folder is taken relative to the working folder, never searched for in system paths.
ModuleHandle LoadModule(const std::string& utf8Name, std::string* error = nullptr);
// The address of an exported symbol, or null.
void* FindSymbol(ModuleHandle module, const char* name);
void UnloadModule(ModuleHandle module);

// The file name of the module `baseName` on this platform ("tunara" -> "tunara.so", "tunara.dll").
std::string ModuleFileName(const std::string& baseName);

} // namespace platform
