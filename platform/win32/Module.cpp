// Run-time modules on Windows: DLLs loaded by file name.
#include "platform/Module.h"

#include "platform/Files.h"
#include "platform/win32/Win32Api.h"

namespace platform {

struct ModuleObject {
    HMODULE handle = nullptr;
};

ModuleHandle LoadModule(const std::string& utf8Name, std::string* error) {
    std::string path = NativePath(utf8Name);
    if (path.empty()) {
        if (error) *error = "empty module name";
        return nullptr;
    }
    // A bare name would be searched for in the system's folders; a module is always a file here.
    if (path.find('\\') == std::string::npos && path.find(':') == std::string::npos) path = ".\\" + path;
    // The module's own folder is searched for the DLLs it needs, and no error box is shown.
    const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE handle = ::LoadLibraryExW(win32::Widen(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD code = handle ? 0 : ::GetLastError();
    ::SetErrorMode(oldMode);
    if (!handle) {
        if (error) *error = "cannot load " + utf8Name + " (error " + std::to_string(code) + ")";
        return nullptr;
    }
    return new ModuleObject{handle};
}

void* FindSymbol(ModuleHandle module, const char* name) {
    if (!module || !name) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(module->handle, name));
}

std::string ModuleFileName(const std::string& baseName) {
    return baseName + ".dll";
}

void UnloadModule(ModuleHandle module) {
    if (!module) return;
    ::FreeLibrary(module->handle);
    delete module;
}

} // namespace platform
