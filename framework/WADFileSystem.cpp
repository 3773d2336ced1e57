/*
 * Opens files by name against an ordered list of source folders, so a file in a folder added
 * earlier hides one of the same name in a later folder.
 */
#include "framework/WADFileSystem.h"

#include "framework/Debug.h"

namespace Nuvo::IO {

CWADFileSystem& CWADFileSystem::Instance() {
    static CWADFileSystem fileSystem;
    return fileSystem;
}

void CWADFileSystem::AddSourceFolder(const std::string& path) {
    folders.push_back(path);
}

FileStream CWADFileSystem::OpenFile(const std::string& name) {
    FileStream stream;
    if (folders.empty()) {
        DebugOutput("CWADFileSystem::OpenFile  No Source given when trying to open %s\n", name.c_str());
        return stream;
    }
    for (const std::string& folder : folders) {
        std::string path = folder;
        // "data" and "data/" both lead to "data/x"; an empty folder gets no separator, which keeps
        // the name relative.
        if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '/';
        path += name;
        if (stream.Open(path, MODE_READ)) return stream;
    }
    DebugOutput("CWADFileSystem::OpenFile  File not found %s\n", name.c_str());
    return stream;
}

} // namespace Nuvo::IO
