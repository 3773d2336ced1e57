#pragma once
// The file system object: finds files in an ordered list of source folders.

#include "framework/FileStream.h"

#include <string>
#include <vector>

namespace Nuvo::IO {

class CWADFileSystem {
  public:
    // The process-wide object, created on first use.
    static CWADFileSystem& Instance();

    void AddSourceFolder(const std::string& path);
    // The file from the first folder that has it, opened for reading; a closed stream (and a
    // diagnostic) when no folder is set or none has it.
    FileStream OpenFile(const std::string& name);

    const std::vector<std::string>& Folders() const { return folders; }
    void ClearSourceFolders() { folders.clear(); }

  private:
    std::vector<std::string> folders;
};

} // namespace Nuvo::IO
