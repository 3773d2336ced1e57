#include "platform/Module.h"
#include "platform/Files.h"

#include <dlfcn.h>

namespace platform {

struct ModuleObject {
    void* handle = nullptr;
};

ModuleHandle LoadModule(const std::string& utf8Name, std::string* error) {
    std::string path = NativePath(utf8Name);
    if (path.empty()) {
        if (error) *error = "empty module name";
        return nullptr;
    }
    // dlopen searches the system's library paths for a bare name; a module is always a file.
    if (path.find('/') == std::string::npos) path = "./" + path;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* why = ::dlerror();
            *error = why ? why : "cannot load module";
        }
        return nullptr;
    }
    return new ModuleObject{handle};
}

void* FindSymbol(ModuleHandle module, const char* name) {
    if (!module || !name) return nullptr;
    return ::dlsym(module->handle, name);
}

std::string ModuleFileName(const std::string& baseName) {
    return baseName + ".so";
}

void UnloadModule(ModuleHandle module) {
    if (!module) return;
    ::dlclose(module->handle);
    delete module;
}

} // namespace platform
