// Modules in the browser: nothing can be loaded at run time, so the modules are linked into the
// program and found by name in a built-in table ("tunara.wasm" is the music module).
#include "platform/Module.h"

#include <cstring>

// The music module's one export (modules/tunara).
extern "C" void* GetInterface();

namespace platform {

namespace {
struct BuiltIn {
    const char* name;
    const char* symbol;
    void* (*address)();
};
const BuiltIn kModules[] = {{"tunara", "GetInterface", &GetInterface}};

std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

struct ModuleObject {
    const BuiltIn* module;
};

ModuleHandle LoadModule(const std::string& utf8Name, std::string* error) {
    const std::string base = BaseName(utf8Name);
    for (const BuiltIn& m : kModules)
        if (base == m.name) return new ModuleObject{&m};
    if (error) *error = "no built-in module named " + base;
    return nullptr;
}

void* FindSymbol(ModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr || std::strcmp(name, module->module->symbol) != 0) return nullptr;
    return reinterpret_cast<void*>(module->module->address);
}

void UnloadModule(ModuleHandle module) {
    delete module;
}

std::string ModuleFileName(const std::string& baseName) {
    return baseName + ".wasm";
}

} // namespace platform
