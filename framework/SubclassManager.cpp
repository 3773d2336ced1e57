/*
 * Passes each window message along a chain of named handlers, from the front of the list towards
 * the platform's default procedure. Dispatch starts the first handler, and each handler decides
 * whether to go on by calling CallNext, which finds its place through the name on top of the
 * current stack. Run counts the nesting depth, and removals made while that is above zero are only
 * noted, then carried out when the outermost handler is back. Handlers may therefore add or remove
 * entries and send further messages in the middle of a message.
 */
#include "framework/SubclassManager.h"

#include "framework/Debug.h"

#include <algorithm>

namespace Strata {

bool SubclassManager::AddHandler(const std::string& name, void* object, SubclassProc callback) {
    // A name added again while its removal is pending stays registered.
    pendingRemovals.erase(std::remove(pendingRemovals.begin(), pendingRemovals.end(), name),
                          pendingRemovals.end());
    for (Entry& e : handlers) {
        if (e.name == name) {
            // The entry keeps its place in the chain. A handler already running goes on from its
            // own copy, so the new callback counts from the next call.
            e.object = object;
            e.callback = callback;
            return true;
        }
    }
    // An entry added while a message is handled doesn't see that message, since CallNext only
    // moves towards the end of the list.
    handlers.insert(handlers.begin(), Entry{name, object, callback});
    return true;
}

bool SubclassManager::RemoveHandler(const std::string& name) {
    auto it = std::find_if(handlers.begin(), handlers.end(), [&](const Entry& e) { return e.name == name; });
    // Removing an unknown name counts as success.
    if (it == handlers.end()) return true;
    // With a handler running, the entry stays in the list, so its CallNext can still find its
    // place. Until it is unlinked it also goes on receiving messages.
    if (depth < 1)
        handlers.erase(it);
    else if (std::find(pendingRemovals.begin(), pendingRemovals.end(), name) == pendingRemovals.end())
        pendingRemovals.push_back(name);
    return true;
}

bool SubclassManager::IsEmpty() {
    return handlers.empty();
}

bool SubclassManager::HasHandler(const std::string& name) const {
    return std::any_of(handlers.begin(), handlers.end(), [&](const Entry& e) { return e.name == name; });
}

LResult SubclassManager::Run(const Entry& entry, WindowHandle window, uint32_t message, WParam wParam,
                             LParam lParam) {
    ++depth;
    // An entry without a callback answers 0 and ends the chain there, because nothing calls
    // CallNext for it.
    LResult result = entry.callback ? entry.callback(entry.object, window, message, wParam, lParam) : 0;
    --depth;
    return result;
}

LResult SubclassManager::Dispatch(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (handlers.empty()) return DefaultProc(window, message, wParam, lParam);
    const size_t mark = current.size();
    const Entry first = handlers.front(); // a copy: the handler may replace or remove its entry
    // Each Dispatch adds its own level. If B, reached from A, sends another message, the stack is
    // B, A, and the inner chain leaves B's position alone.
    current.push_back(first.name);
    LResult result = Run(first, window, message, wParam, lParam);
    if (!current.empty()) current.pop_back();
    // Removals wait until the outermost handler has returned, so that a message sent from inside a
    // handler cannot unlink an entry whose handler is still running.
    if (depth == 0) ApplyRemovals();
    if (current.size() != mark) Error("SubclassManager: Handler list size corrupted!");
    return result;
}

LResult SubclassManager::CallNext(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (current.empty()) {
        Error("SubclassManager: Ran out of current handlers! This should never happen!");
        return 0;
    }
    // Searches by name on each call because an index or iterator would go wrong once a handler
    // inserts an entry at the front.
    auto it = std::find_if(handlers.begin(), handlers.end(),
                           [&](const Entry& e) { return e.name == current.back(); });
    if (it == handlers.end()) {
        Error("SubclassManager: Callnext - List is empty! This should never happen!");
        return 0;
    }
    if (it + 1 == handlers.end()) return DefaultProc(window, message, wParam, lParam);
    const Entry next = *(it + 1);
    const std::string caller = current.back();
    // Replaces the top name instead of pushing one, since this is still the same message. For a
    // chain A, B, C the level reads A, B, C on the way down and C, B, A on the way back.
    current.back() = next.name;
    LResult result = Run(next, window, message, wParam, lParam);
    // The caller is the running handler again (a second CallNext from it reaches the same next one).
    if (!current.empty()) current.back() = caller;
    if (depth == 0) ApplyRemovals();
    return result;
}

void SubclassManager::ApplyRemovals() {
    std::vector<std::string> removals;
    // Takes the list over and leaves it empty, so the same names aren't applied again later.
    removals.swap(pendingRemovals);
    for (const std::string& name : removals) {
        auto it =
            std::find_if(handlers.begin(), handlers.end(), [&](const Entry& e) { return e.name == name; });
        if (it != handlers.end()) handlers.erase(it);
    }
}

LResult SubclassManager::DefaultProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return platform::GetWindow().DefWindowProc(window, message, wParam, lParam);
}

} // namespace Strata
