#pragma once
// Typed event delivery.
// - EventProducer<T> sends records to EventListener<T> objects, either at once (Send) or into each
//   listener's own queue (Post), which the listener works off with ProcessQueue.
// - EventHandler<T> keeps a queue of records and a list of plain callbacks (user data, const T*).
// Listeners and handlers may be added or removed while a delivery runs: the change is recorded and
// applied when the outermost delivery ends; a listener removed meanwhile receives nothing more.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace Nuvo {

namespace detail {
// Membership and removal on the small listener and handler lists below.
template <class V, class X> bool Contains(const V& v, const X& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
template <class V, class X> void Erase(V& v, const X& x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
} // namespace detail

template <class T> class EventListener {
  public:
    virtual ~EventListener() = default;
    // Keeps a copy of the event for ProcessQueue.
    virtual void OnEvent(const T& event) { queue.push_back(event); }
    // True stops ProcessQueue after this event.
    virtual bool HandleEvent(const T& event) = 0;
    // Handles queued events in order, each removed after it is handled; stops after the first one
    // whose HandleEvent returned true (the rest stay queued).
    virtual void ProcessQueue() {
        while (!queue.empty()) {
            T event = std::move(queue.front());
            queue.pop_front();
            if (HandleEvent(event)) break;
        }
    }

    size_t QueuedCount() const { return queue.size(); }

  protected:
    std::deque<T> queue;
};

template <class T> class EventProducer {
  public:
    using Listener = EventListener<T>;

    virtual ~EventProducer() = default;

    virtual void AddListener(Listener* l) {
        if (!l || detail::Contains(listeners, l)) {
            // Re-adding one that waits for removal cancels the removal.
            if (l && depth > 0) detail::Erase(pendingRemoves, l);
            return;
        }
        if (depth > 0) {
            if (!detail::Contains(pendingAdds, l)) pendingAdds.push_back(l);
            changed = 1;
        } else {
            listeners.push_back(l);
        }
    }

    virtual void RemoveListener(Listener* l) {
        if (depth > 0 && detail::Contains(pendingAdds, l)) {
            detail::Erase(pendingAdds, l);
            return;
        }
        if (!detail::Contains(listeners, l)) return;
        if (depth > 0) {
            if (!detail::Contains(pendingRemoves, l)) pendingRemoves.push_back(l);
            changed = 1;
        } else {
            detail::Erase(listeners, l);
        }
    }

    virtual void RemoveAllListeners() {
        if (depth > 0) {
            pendingAdds.clear();
            for (Listener* l : listeners)
                if (!detail::Contains(pendingRemoves, l)) pendingRemoves.push_back(l);
            changed = 1;
            stop = 1;
        } else {
            listeners.clear();
        }
    }

    // Every listener queues its own copy.
    virtual void Post(const T& event) {
        std::vector<Listener*> snapshot = listeners;
        for (Listener* l : snapshot)
            if (!detail::Contains(pendingRemoves, l)) l->OnEvent(event);
    }

    // Delivers at once; true when any listener returned true (all are still called).
    virtual bool Send(const T& event) {
        ++depth;
        if (depth == 1) changed = 0;
        bool any = false;
        for (size_t i = 0; i < listeners.size(); ++i) {
            if (stop) break;
            Listener* l = listeners[i];
            if (detail::Contains(pendingRemoves, l)) continue;
            if (l->HandleEvent(event)) any = true;
        }
        --depth;
        if (depth == 0) {
            stop = 0;
            ApplyChanges();
        }
        return any;
    }

    // Lets every listener work off its queue.
    virtual void DeliverQueued() {
        ++depth;
        for (size_t i = 0; i < listeners.size(); ++i) {
            Listener* l = listeners[i];
            if (detail::Contains(pendingRemoves, l)) continue;
            l->ProcessQueue();
        }
        --depth;
        if (depth == 0) {
            stop = 0;
            ApplyChanges();
        }
    }

    size_t ListenerCount() const { return listeners.size(); }
    bool HasListener(const Listener* l) const { return detail::Contains(listeners, const_cast<Listener*>(l)); }

  protected:
    std::vector<Listener*> listeners;
    std::vector<Listener*> pendingAdds;
    std::vector<Listener*> pendingRemoves;
    uint8_t changed = 0;
    uint8_t stop = 0;
    int depth = 0;

  private:
    void ApplyChanges() {
        if (!changed) return;
        for (Listener* l : pendingRemoves)
            detail::Erase(listeners, l);
        for (Listener* l : pendingAdds)
            if (!detail::Contains(listeners, l)) listeners.push_back(l);
        pendingAdds.clear();
        pendingRemoves.clear();
        changed = 0;
    }
};

// A producer mixed into a service base (for example ServiceImpl<Strata::XInput>).
template <class T, class Base> class EventProducerImpl : public Base, public EventProducer<T> {};

// Handler-list interface of EventHandler<T>. Callbacks are plain functions (user data, const T*).
template <class T> class IEventHandler {
  public:
    using Callback = void (*)(void* user, const T* event);

    virtual ~IEventHandler() = default;
    virtual void AddHandler(void* user, Callback callback) = 0;
    virtual void RemoveHandler(void* user, Callback callback) = 0;
    virtual void RemoveAllHandlers() = 0;
    virtual void Queue(const T& event) = 0;
    virtual void Send(const T& event) = 0;
    virtual void ProcessQueue() = 0;

    // The same operations with the callback first and the game's names.
    void AddHandler(Callback callback, void* user) { AddHandler(user, callback); }
    void RemoveHandler(Callback callback, void* user) { RemoveHandler(user, callback); }
    void QueueEvent(const T& event) { Queue(event); }
    void SendEvent(const T& event) { Send(event); }
};

template <class T> class EventHandler : public IEventHandler<T> {
  public:
    using Callback = typename IEventHandler<T>::Callback;
    using Handler = std::pair<void*, Callback>;
    using IEventHandler<T>::AddHandler;
    using IEventHandler<T>::RemoveHandler;

    void AddHandler(void* user, Callback callback) override {
        Handler h{user, callback};
        if (!callback) return;
        if (detail::Contains(handlers, h)) {
            if (depth > 0) detail::Erase(pendingRemoves, h);
            return;
        }
        if (depth > 0) {
            if (!detail::Contains(pendingAdds, h)) pendingAdds.push_back(h);
            changed = 1;
        } else {
            handlers.push_back(h);
        }
    }

    void RemoveHandler(void* user, Callback callback) override {
        Handler h{user, callback};
        if (depth > 0 && detail::Contains(pendingAdds, h)) {
            detail::Erase(pendingAdds, h);
            return;
        }
        if (!detail::Contains(handlers, h)) return;
        if (depth > 0) {
            if (!detail::Contains(pendingRemoves, h)) pendingRemoves.push_back(h);
            changed = 1;
        } else {
            detail::Erase(handlers, h);
        }
    }

    void RemoveAllHandlers() override {
        if (depth > 0) {
            pendingAdds.clear();
            for (const Handler& h : handlers)
                if (!detail::Contains(pendingRemoves, h)) pendingRemoves.push_back(h);
            changed = 1;
            stop = 1;
        } else {
            handlers.clear();
        }
    }

    void Queue(const T& event) override { queue.push_back(event); }

    void Send(const T& event) override {
        Begin();
        Deliver(event);
        End();
    }

    // Sends the events queued so far, in order; events queued meanwhile wait for the next call.
    void ProcessQueue() override {
        Begin();
        size_t count = queue.size();
        for (size_t n = 0; n < count && !queue.empty(); ++n) {
            T event = queue.front();
            queue.pop_front();
            Deliver(event);
        }
        End();
    }

    size_t HandlerCount() const { return handlers.size(); }
    size_t QueuedCount() const { return queue.size(); }

  protected:
    std::deque<T> queue;
    std::vector<Handler> handlers;
    std::vector<Handler> pendingAdds;
    std::vector<Handler> pendingRemoves;
    uint8_t changed = 0;
    uint8_t stop = 0;
    int depth = 0;

  private:
    void Begin() {
        if (depth++ == 0) changed = 0;
    }
    void Deliver(const T& event) {
        for (size_t i = 0; i < handlers.size(); ++i) {
            if (stop) break;
            Handler h = handlers[i];
            if (detail::Contains(pendingRemoves, h)) continue;
            h.second(h.first, &event);
        }
    }
    void End() {
        if (--depth > 0) return;
        stop = 0;
        if (!changed) return;
        for (const Handler& h : pendingRemoves)
            detail::Erase(handlers, h);
        for (const Handler& h : pendingAdds)
            if (!detail::Contains(handlers, h)) handlers.push_back(h);
        pendingAdds.clear();
        pendingRemoves.clear();
        changed = 0;
    }
};

} // namespace Nuvo
