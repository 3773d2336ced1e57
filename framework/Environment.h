#pragma once
// The process-wide service environment: named services (not owned) and listeners that hear about
// registrations, removals and notifications.

#include "framework/Service.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Nuvo {

class Environment : public IEnvironment {
  public:
    // The one environment of the process, created on first use, destroyed at exit.
    static Environment& Instance();

    Environment() = default;
    ~Environment() override = default;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    bool SetService(const std::string& name, IService* service) override;
    void RemoveService(const std::string& name) override;
    IService* GetService(const std::string& name) override;
    std::string GetServiceName(const IService* service) override;
    bool NotifyService(const std::string& targetName, const std::string& message, IService* sender) override;
    void AddListener(void* object, EnvironmentCallback callback) override;
    void RemoveListener(void* object, EnvironmentCallback callback) override;
    void NotifyListeners(int code, const std::string& name, const std::string& text,
                         IService* service) override;

    // Typed lookup: the service of that name cast to T, or null when absent or of another type.
    template <class T> T* Get(const std::string& name) { return dynamic_cast<T*>(GetService(name)); }

    const std::map<std::string, IService*>& Services() const { return services; }

  private:
    std::vector<std::pair<void*, EnvironmentCallback>> listeners;
    std::map<std::string, IService*> services; // byte-wise name order
};

// Shorthand for Environment::Instance().
inline Environment& GetEnvironment() {
    return Environment::Instance();
}

} // namespace Nuvo
