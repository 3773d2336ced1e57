#include "platform/Module.h"
#include "platform/Files.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace platform {

namespace {

// The loader maps a module's segments straight from the file: a segment that reaches past the end
// of a truncated file would fault (SIGBUS) on first use. So the headers are checked against the
// file's size before it is loaded; the reason of a refusal goes to *error.
bool ModuleFileIsWhole(const std::string& path, std::string* error) {
    auto refuse = [&](const char* why) {
        if (error) *error = std::string(why) + ": " + path;
        return false;
    };
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return true; // the loader reports a missing file itself
    const std::streamoff size = file.tellg();
    if (size < static_cast<std::streamoff>(sizeof(ElfW(Ehdr)))) return refuse("module file too short");
    file.seekg(0);
    ElfW(Ehdr) header;
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return refuse("module file unreadable");
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return refuse("not a module file");
    const uint64_t bytes = static_cast<uint64_t>(size);
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
        header.e_phoff > bytes || static_cast<uint64_t>(header.e_phnum) * sizeof(ElfW(Phdr)) > bytes - header.e_phoff)
        return refuse("damaged module file (program headers)");
    if (header.e_shnum != 0 && (header.e_shoff > bytes || static_cast<uint64_t>(header.e_shnum) * header.e_shentsize >
                                                              bytes - header.e_shoff))
        return refuse("truncated module file (section headers)");
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    file.seekg(static_cast<std::streamoff>(header.e_phoff));
    if (!file.read(reinterpret_cast<char*>(segments.data()),
                   static_cast<std::streamsize>(segments.size() * sizeof(ElfW(Phdr)))))
        return refuse("module file unreadable");
    for (const ElfW(Phdr)& s : segments) {
        if (s.p_type != PT_LOAD && s.p_type != PT_DYNAMIC) continue;
        if (s.p_offset > bytes || s.p_filesz > bytes - s.p_offset)
            return refuse("truncated module file (a segment ends past the end of the file)");
    }
    return true;
}

} // namespace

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
    if (!ModuleFileIsWhole(path, error)) return nullptr;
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
