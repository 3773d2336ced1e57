/*
 * Keeps a map of named service pointers and a list of callbacks, and tells both about changes. The
 * service concerned hears first, then the other services, then the listeners. Registration stores
 * the entry before the callbacks run, while removal erases it only after the services have been
 * told, so they can still look the name up. NotifyService passes a message to one service and
 * afterwards informs the listeners.
 */
#include "framework/Environment.h"

#include "framework/Debug.h"

#include <cstdio>

namespace Nuvo {

Environment& Environment::Instance() {
    static Environment environment;
    return environment;
}

bool Environment::SetService(const std::string& name, IService* service) {
    // A name stored with a null service is taken as well, although GetService returns null for it.
    if (services.count(name)) {
        DebugOutput("IEnvironment::SetService Service %s already registered!", name.c_str());
        return false;
    }
    services[name] = service;
    if (service) {
        service->SetEnvironment(this);
        service->OnRegistered();
    }
    // Copy: a service may register or remove others from its callback.
    std::map<std::string, IService*> others = services;
    // The count check skips services whose name an earlier callback has removed. The new service
    // is left out by pointer, so it is not told about itself under a second name either.
    for (auto& [otherName, other] : others)
        if (other && other != service && services.count(otherName)) other->OnServiceAdded(name, service);
    NotifyListeners(ENV_SERVICE_SET, name, "", service);
    return true;
}

void Environment::RemoveService(const std::string& name) {
    auto it = services.find(name);
    if (it == services.end()) return;
    IService* service = it->second;
    if (service) {
        service->OnUnregistered();
        service->SetEnvironment(nullptr);
    }
    std::map<std::string, IService*> others = services;
    for (auto& [otherName, other] : others)
        if (otherName != name && other && services.count(otherName)) other->OnServiceRemoved(name, service);
    // Erased by name because a callback may already have removed the entry, which would leave the
    // iterator invalid.
    services.erase(name);
    NotifyListeners(ENV_SERVICE_REMOVED, name, "", service);
}

IService* Environment::GetService(const std::string& name) {
    auto it = services.find(name);
    return it == services.end() ? nullptr : it->second;
}

std::string Environment::GetServiceName(const IService* service) {
    if (!service) return std::string();
    // A service registered under several names yields the first in map order, "A" before "B".
    for (auto& [name, registered] : services)
        if (registered == service) return name;
    return std::string();
}

bool Environment::NotifyService(const std::string& targetName, const std::string& message, IService* sender) {
    IService* target = GetService(targetName);
    if (!target) {
        DebugOutput("IEnvironment::NotifyService Service %s unknown!", targetName.c_str());
        return false;
    }
    // The text is "<sender name>.<message>", cut at 2047 characters like its fixed buffer.
    std::string text = GetServiceName(sender) + "." + message;
    // A null or unregistered sender has an empty name, so "Stop" arrives as ".Stop". The listeners
    // get the plain message, uncut.
    if (text.size() > 2047) text.resize(2047);
    bool handled = target->HandleNotification(text, sender);
    NotifyListeners(ENV_NOTIFICATION, targetName, message, target);
    return handled;
}

void Environment::AddListener(void* object, EnvironmentCallback callback) {
    for (auto& pair : listeners)
        if (pair.first == object && pair.second == callback) return;
    listeners.emplace_back(object, callback);
}

void Environment::RemoveListener(void* object, EnvironmentCallback callback) {
    std::erase_if(listeners,
                  [&](const auto& pair) { return pair.first == object && pair.second == callback; });
}

void Environment::NotifyListeners(int code, const std::string& name, const std::string& text,
                                  IService* service) {
    // Callbacks may add or remove listeners; this round still runs over the list as it was at the
    // start.
    auto copy = listeners;
    for (auto& [object, callback] : copy)
        if (callback) callback(object, code, name, text, service);
}

} // namespace Nuvo
