#include "sound/MusicModule.h"

#include "framework/Debug.h"
#include "sound/XNullMusic.h"

namespace Strata {

void MusicModule::Unload() {
    if (music) {
        // Must come before the module is unloaded, since the object's code lives in that module.
        music->Release();
        if (env) env->RemoveService("Music");
        music = nullptr;
    }
    if (module) {
        platform::UnloadModule(module);
        module = nullptr;
    }
}

XMusic* MusicModule::Switch(const char* moduleFile, Nuvo::IEnvironment* environment) {
    // Runs before env is replaced, so "Music" is removed from the environment that registered it.
    Unload();
    env = environment;
    auto installSilent = [this] {
        music = XNullMusic::Instance();
        if (env) env->SetService("Music", music);
        return music;
    };
    if (!moduleFile) return installSilent();

    std::string why;
    module = platform::LoadModule(moduleFile, &why);
    if (!module) {
        DebugOutput("MusicModule::Switch cannot load %s (%s)", moduleFile, why.c_str());
        return installSilent();
    }
    auto getInterface = reinterpret_cast<GetInterfaceFn>(platform::FindSymbol(module, MusicModuleExport));
    XMusic* candidate = getInterface ? getInterface() : nullptr;
    if (!candidate) {
        DebugOutput("MusicModule::Switch %s has no %s", moduleFile, MusicModuleExport);
        platform::UnloadModule(module);
        module = nullptr;
        return installSilent();
    }
    music = candidate;
    if (env) env->SetService("Music", music);
    if (!music->Initialize(env)) {
        DebugOutput("MusicModule::Switch %s refused Initialize", moduleFile);
        // The refused service is already installed, so the nested call's Unload releases it and
        // unloads the module; the null name then ends the recursion.
        return Switch(nullptr, environment);
    }
    return music;
}

} // namespace Strata
