#pragma once
// Installs the music service: the music module loaded by file name, or the silent XNullMusic when
// the module is missing, lacks GetInterface or refuses Initialize. Whatever is installed is
// registered as the service "Music"; Switch never leaves the program without a music service.

#include "platform/Module.h"
#include "sound/XMusic.h"

#include <string>

namespace Strata {

class MusicModule {
  public:
    MusicModule() = default;
    MusicModule(const MusicModule&) = delete;
    MusicModule& operator=(const MusicModule&) = delete;
    // Leaves a loaded module alone: the owner calls Switch(nullptr, ...) or Unload before exit.
    ~MusicModule() = default;

    // Releases the current service (Release), removes "Music" and unloads the module; then loads
    // `moduleFile` (null: the silent service), registers its service as "Music" and initialises
    // it with `environment`. Returns the installed service, never null.
    XMusic* Switch(const char* moduleFile, Nuvo::IEnvironment* environment);
    // Releases the service, removes "Music" and unloads the module; nothing is installed after.
    void Unload();

    XMusic* Get() const { return music; }
    bool IsModuleLoaded() const { return module != nullptr; }

  private:
    XMusic* music = nullptr;
    platform::ModuleHandle module = nullptr;
    Nuvo::IEnvironment* env = nullptr;
};

} // namespace Strata
