#pragma once
// Named services. Every service derives from Service (or ServiceImpl<I> for an interface that adds
// operations of its own) and is reached by name through the process-wide environment
// (framework/Environment.h). The environment holds raw pointers and owns nothing: a service must be
// removed before it is destroyed.

#include <string>

namespace Nuvo {

class IEnvironment;

class IService {
  public:
    virtual ~IService() = default;
    // A notification text from another service; true when handled.
    virtual bool HandleNotification(const std::string& message, IService* sender) = 0;
    virtual void OnServiceAdded(const std::string& name, IService* service) = 0;
    virtual void OnServiceRemoved(const std::string& name, IService* service) = 0;
    virtual void OnRegistered() = 0;
    virtual void OnUnregistered() = 0;
    // Sends a notification to the service registered as targetName.
    virtual bool Notify(const std::string& targetName, const std::string& message) = 0;
    virtual void SetEnvironment(IEnvironment* environment) = 0;
};

// Callback of environment listeners: (object, code, name, text, service). Codes below.
using EnvironmentCallback = void (*)(void* object, int code, const std::string& name, const std::string& text,
                                     IService* service);
constexpr int ENV_SERVICE_SET = 1;
constexpr int ENV_SERVICE_REMOVED = 2;
constexpr int ENV_NOTIFICATION = 3;

class IEnvironment {
  public:
    virtual ~IEnvironment() = default;
    // Registers service under name; false (and a diagnostic) when the name is taken.
    virtual bool SetService(const std::string& name, IService* service) = 0;
    virtual void RemoveService(const std::string& name) = 0;
    virtual IService* GetService(const std::string& name) = 0;
    // The name a service is registered under, empty when it is not registered.
    virtual std::string GetServiceName(const IService* service) = 0;
    virtual bool NotifyService(const std::string& targetName, const std::string& message,
                               IService* sender) = 0;
    virtual void AddListener(void* object, EnvironmentCallback callback) = 0;
    virtual void RemoveListener(void* object, EnvironmentCallback callback) = 0;
    virtual void NotifyListeners(int code, const std::string& name, const std::string& text,
                                 IService* service) = 0;
};

// The common base of services: `environment` is set while the service is registered.
template <class I> class ServiceImpl : public I {
  public:
    bool HandleNotification(const std::string&, IService*) override { return false; }
    void OnServiceAdded(const std::string&, IService*) override {}
    void OnServiceRemoved(const std::string&, IService*) override {}
    void OnRegistered() override {}
    void OnUnregistered() override {}
    bool Notify(const std::string& targetName, const std::string& message) override {
        return environment ? environment->NotifyService(targetName, message, this) : false;
    }
    void SetEnvironment(IEnvironment* env) override { environment = env; }

    IEnvironment* GetEnvironment() const { return environment; }

  protected:
    IEnvironment* environment = nullptr;
};

class Service : public ServiceImpl<IService> {};

} // namespace Nuvo
