#pragma once
// The global event queue ("GlobalQueue"): events are named, registered once for an id, carry four
// integer parameters and a text, and are queued until the main loop calls Dispatch once per tick.
// Listeners may be added or removed and events posted while a dispatch runs.

#include "framework/Service.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Nuvo {

// One global event. The parameters are pointer-sized so that p1 can carry an object's address.
struct GlobalEvent {
    int32_t id = 0;
    intptr_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    std::string text;
    std::map<std::string, std::string> params;
};

class IGlobalEventListener {
  public:
    virtual ~IGlobalEventListener() = default;
    virtual void HandleGlobalEvent(const GlobalEvent& event) = 0;
    uint8_t removed = 0; // set when removed from a queue during its dispatch
};

class IEventQueue : public Service {
  public:
    virtual int32_t RegisterEvent(const std::string& name) = 0;
    virtual void UnregisterEvent(int32_t id) = 0;
    virtual int32_t GetEventId(const std::string& name) = 0; // -1 when unknown
    virtual void AddListener(IGlobalEventListener* listener) = 0;
    virtual void RemoveListener(IGlobalEventListener* listener) = 0;
    // Queue an event with an empty text; an unknown name is ignored.
    virtual void Post(const std::string& name, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0,
                      intptr_t p4 = 0) = 0;
    // Queue an event with a text; an unknown name is reported.
    virtual void Post(const std::string& name, const std::string& text, intptr_t p1 = 0, intptr_t p2 = 0,
                      intptr_t p3 = 0, intptr_t p4 = 0) = 0;
    // Queue a copy of event (text and params included) under the id of name.
    virtual void Post(const std::string& name, const GlobalEvent& event) = 0;
    virtual void Queue(const GlobalEvent& event) = 0;
    // Deliver at once.
    virtual void Send(const std::string& name, const GlobalEvent& event) = 0;
    virtual void Send(const std::string& name, const std::string& text, intptr_t p1 = 0, intptr_t p2 = 0,
                      intptr_t p3 = 0, intptr_t p4 = 0) = 0;
    virtual void Send(const GlobalEvent& event) = 0;
    virtual void Dispatch() = 0;
};

class EventQueue : public IGlobalEventListener, public IEventQueue {
  public:
    // The queue registered as "GlobalQueue", created on first use, destroyed at exit.
    static EventQueue& Instance();

    EventQueue();
    ~EventQueue() override;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    int32_t RegisterEvent(const std::string& name) override;
    void UnregisterEvent(int32_t id) override;
    int32_t GetEventId(const std::string& name) override;
    void AddListener(IGlobalEventListener* listener) override;
    void RemoveListener(IGlobalEventListener* listener) override;
    void Post(const std::string& name, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0,
              intptr_t p4 = 0) override;
    void Post(const std::string& name, const std::string& text, intptr_t p1 = 0, intptr_t p2 = 0,
              intptr_t p3 = 0, intptr_t p4 = 0) override;
    void Post(const std::string& name, const GlobalEvent& event) override;
    void Queue(const GlobalEvent& event) override;
    void Send(const std::string& name, const GlobalEvent& event) override;
    void Send(const std::string& name, const std::string& text, intptr_t p1 = 0, intptr_t p2 = 0,
              intptr_t p3 = 0, intptr_t p4 = 0) override;
    void Send(const GlobalEvent& event) override;
    void Dispatch() override;

    // Handles "Queue.AddListener" and "Queue.RemoveListener" (p1 = the listener's address).
    void HandleGlobalEvent(const GlobalEvent& event) override;

    size_t PendingCount() const { return current.size() + next.size(); }
    // Drops the queued events of that name (none are delivered); how many there were.
    size_t Drop(const std::string& name);
    const std::map<std::string, int32_t>& Names() const { return names; }

  private:
    int32_t addListenerEvent = 0;
    int32_t removeListenerEvent = 0;
    std::list<IGlobalEventListener*> listeners;
    std::list<IGlobalEventListener*> pendingAdds;
    std::set<IGlobalEventListener*> pendingRemoves;
    std::vector<GlobalEvent> current;
    std::vector<GlobalEvent> next;
    std::map<std::string, int32_t> names;
    int32_t lastId = 0;
    uint8_t dispatching = 0;
    uint8_t listenersChanged = 0;
};

} // namespace Nuvo
