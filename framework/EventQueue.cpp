/*
 * Maps event names to ids and delivers events to listeners, later through Dispatch or at once
 * through Send. Posting by name looks up the id and passes the event to Queue, which stores it in
 * current, or in next while a dispatch runs. Dispatch delivers the current batch, makes next the
 * new current and then applies the listener changes that were held back. The queue is a listener
 * of its own, so listeners can also be added and removed by event. A name must be registered
 * before it is posted or sent, otherwise nothing is delivered.
 */
#include "framework/EventQueue.h"

#include "framework/Debug.h"

#include <algorithm>

namespace Nuvo {

namespace {
GlobalEvent MakeEvent(int32_t id, const std::string& text, intptr_t p1, intptr_t p2, intptr_t p3,
                      intptr_t p4) {
    GlobalEvent event;
    event.id = id;
    event.text = text;
    event.p1 = p1;
    event.p2 = p2;
    event.p3 = p3;
    event.p4 = p4;
    return event;
}
} // namespace

EventQueue& EventQueue::Instance() {
    static EventQueue queue;
    return queue;
}

EventQueue::EventQueue() {
    addListenerEvent = RegisterEvent("Queue.AddListener");
    removeListenerEvent = RegisterEvent("Queue.RemoveListener");
    // Being first in the list, the queue handles a batch before the listeners added later.
    AddListener(this);
}

EventQueue::~EventQueue() {
    // The queue's own two names go first, so the report below lists only what others left
    // registered.
    UnregisterEvent(addListenerEvent);
    UnregisterEvent(removeListenerEvent);
    if (!names.empty()) {
        DebugOutput("EventQueue %d Events not unregistered!", static_cast<int>(names.size()));
        for (auto& [name, id] : names)
            DebugOutput("Event %s", name.c_str());
    }
}

int32_t EventQueue::RegisterEvent(const std::string& name) {
    auto it = names.find(name);
    // Registrations are not counted: a repeated name gets the same id, and one UnregisterEvent
    // drops it for everyone.
    if (it != names.end()) return it->second;
    // Ids start at 1 and are not reused. A name registered again after removal gets a new id, so
    // events still queued under the old one do not match it.
    names[name] = ++lastId;
    return lastId;
}

void EventQueue::UnregisterEvent(int32_t id) {
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (it->second == id) {
            names.erase(it);
            return;
        }
    }
}

int32_t EventQueue::GetEventId(const std::string& name) {
    auto it = names.find(name);
    return it == names.end() ? -1 : it->second;
}

void EventQueue::AddListener(IGlobalEventListener* listener) {
    if (!listener) return;
    bool listed = std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
    if (dispatching) {
        // Removed earlier in this dispatch and added again: it stays.
        if (listed && pendingRemoves.erase(listener)) {
            listener->removed = 0;
            return;
        }
        if (listed || std::find(pendingAdds.begin(), pendingAdds.end(), listener) != pendingAdds.end())
            return;
        listener->removed = 0;
        pendingAdds.push_back(listener);
        return;
    }
    if (listed) return;
    listener->removed = 0;
    listeners.push_back(listener);
}

void EventQueue::RemoveListener(IGlobalEventListener* listener) {
    if (!listener) return;
    if (dispatching) {
        auto pending = std::find(pendingAdds.begin(), pendingAdds.end(), listener);
        // Added during this same dispatch and not yet in listeners, so cancelling the add is
        // enough.
        if (pending != pendingAdds.end()) {
            pendingAdds.erase(pending);
            return;
        }
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) return;
        listener->removed = 1;
        listenersChanged = 1;
        // The address is kept because the caller may destroy the listener after this call; the
        // delivery loops test the set before they touch the object.
        pendingRemoves.insert(listener);
        return;
    }
    listeners.remove(listener);
}

void EventQueue::Post(const std::string& name, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4) {
    int32_t id = GetEventId(name);
    if (id < 0) return;
    Queue(MakeEvent(id, std::string(), p1, p2, p3, p4));
}

void EventQueue::Post(const std::string& name, const std::string& text, intptr_t p1, intptr_t p2, intptr_t p3,
                      intptr_t p4) {
    int32_t id = GetEventId(name);
    if (id < 0) {
        DebugOutput("Event %s not found (%d Events registered)", name.c_str(),
                    static_cast<int>(names.size()));
        return;
    }
    Queue(MakeEvent(id, text, p1, p2, p3, p4));
}

void EventQueue::Post(const std::string& name, const GlobalEvent& event) {
    int32_t id = GetEventId(name);
    if (id < 0) return;
    GlobalEvent copy = event;
    copy.id = id;
    Queue(copy);
}

void EventQueue::Queue(const GlobalEvent& event) {
    // An event posted by a handler waits for the following Dispatch, so each dispatch works on a
    // fixed batch.
    if (dispatching)
        next.push_back(event);
    else
        current.push_back(event);
}

void EventQueue::Send(const std::string& name, const GlobalEvent& event) {
    int32_t id = GetEventId(name);
    if (id < 0) return;
    GlobalEvent copy = event;
    copy.id = id;
    Send(copy);
}

void EventQueue::Send(const std::string& name, const std::string& text, intptr_t p1, intptr_t p2, intptr_t p3,
                      intptr_t p4) {
    int32_t id = GetEventId(name);
    if (id < 0) return;
    Send(MakeEvent(id, text, p1, p2, p3, p4));
}

void EventQueue::Send(const GlobalEvent& event) {
    // A snapshot: listeners may change the list while handling the event.
    std::vector<IGlobalEventListener*> snapshot(listeners.begin(), listeners.end());
    for (IGlobalEventListener* listener : snapshot) {
        // Checked by address first: a listener removed meanwhile may no longer exist.
        if (pendingRemoves.count(listener)) continue;
        // Catches removals made outside a dispatch, where RemoveListener changes the list directly
        // and leaves pendingRemoves empty.
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) continue;
        if (listener->removed) continue;
        listener->HandleGlobalEvent(event);
    }
}

size_t EventQueue::Drop(const std::string& name) {
    auto found = names.find(name);
    if (found == names.end()) return 0;
    const int32_t id = found->second;
    size_t dropped = 0;
    // Reaches both waiting lists, but not a batch that a running Dispatch has already taken out.
    for (std::vector<GlobalEvent>* events : {&current, &next})
        dropped += std::erase_if(*events, [id](const GlobalEvent& e) { return e.id == id; });
    return dropped;
}

void EventQueue::Dispatch() {
    if (dispatching) return; // a handler calling Dispatch again would deliver events twice
    dispatching = 1;
    std::vector<GlobalEvent> events;
    // Taking the batch out keeps it unchanged while handlers post. With 3 events waiting and a
    // handler that posts 1 more, this call delivers 3 and the next one delivers the fourth.
    events.swap(current);
    // The list is not changed during the dispatch (changes wait in the pending lists).
    for (IGlobalEventListener* listener : listeners) {
        if (pendingRemoves.count(listener)) continue;
        // A listener gets the whole batch before the next one gets any of it: listeners A and B
        // with events 1 and 2 give A1, A2, B1, B2.
        for (const GlobalEvent& event : events) {
            // Removed meanwhile (by address: it may have been destroyed since).
            if (listenersChanged && pendingRemoves.count(listener)) break;
            listener->HandleGlobalEvent(event);
        }
    }
    // Events posted meanwhile wait for the next dispatch.
    current.swap(next);
    next.clear();
    // AddListener and RemoveListener never leave a listener in both pending lists, so the order of
    // these two loops does not matter.
    for (IGlobalEventListener* listener : pendingAdds)
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back(listener);
    for (IGlobalEventListener* listener : pendingRemoves)
        listeners.remove(listener);
    pendingAdds.clear();
    pendingRemoves.clear();
    listenersChanged = 0;
    dispatching = 0;
}

// During a dispatch the change waits for its end, so a listener added this way sees nothing of the
// running batch. Through Send outside a dispatch it takes effect at once.
void EventQueue::HandleGlobalEvent(const GlobalEvent& event) {
    if (event.id == addListenerEvent)
        AddListener(reinterpret_cast<IGlobalEventListener*>(event.p1));
    else if (event.id == removeListenerEvent)
        RemoveListener(reinterpret_cast<IGlobalEventListener*>(event.p1));
}

} // namespace Nuvo
