/*
 * Runs a stack of game states in which the last element is the top one. States can be built by
 * class name through CloneFactory, and the manager owns whatever is pushed, ending it with Exit
 * and then delete. RequestStateChange only posts an event, while ParseStateRequest splits a text
 * into a class name and parameters.
 */
#include "app/GameState.h"

#include "framework/EventQueue.h"

namespace Nuvo::Gamebase {

// ---- KSGameState ----

template <class Page> void KSGameStateOf<Page>::RequestStateChange(const std::string& className) {
    EventQueue::Instance().Post("App.ChangeState", className, 0, 0, 0, 0);
}

// ---- CloneFactory ----

CloneFactory& CloneFactory::Instance() {
    // Built on the first call, so registrations made during static initialisation already find a
    // factory.
    static CloneFactory factory;
    return factory;
}

bool CloneFactory::Register(const std::string& className, Creator creator, bool overwrite) {
    auto it = creators.find(className);
    if (it != creators.end() && !overwrite) return false;
    creators[className] = std::move(creator);
    return true;
}

// An unknown name or an empty creator gives null. The name is assigned after construction, so the
// state's constructor cannot read it yet.
IGameState* CloneFactory::Create(const std::string& className) const {
    auto it = creators.find(className);
    if (it == creators.end() || !it->second) return nullptr;
    IGameState* state = it->second();
    if (state != nullptr) state->name = className;
    return state;
}

// ---- the state manager ----

template <class Page> KSGameStateManagerOf<Page>::KSGameStateManagerOf() {
    EventQueue& queue = EventQueue::Instance();
    eventStateInitialized = queue.RegisterEvent("App.StateInitialized");
    eventStateExited = queue.RegisterEvent("App.StateExited");
    eventStatePushed = queue.RegisterEvent("App.StatePushedOnStack");
    eventStateRemoved = queue.RegisterEvent("App.StateRemovedFromStack");
    eventSendStateParam = queue.RegisterEvent("App.SendStateParam");
}

template <class Page> KSGameStateManagerOf<Page>::~KSGameStateManagerOf() {
    EventQueue& queue = EventQueue::Instance();
    while (!stack.empty()) {
        State* top = stack.back();
        stack.pop_back();
        // Exit and the event both need the object, the event for its name, so delete comes last.
        top->Exit();
        queue.Post("App.StateExited", top->name, 0, 0, 0, 0);
        delete top;
        if (suppressResume == 0) {
            // The topmost active state is resumed.
            for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                if ((*it)->inactive == 0) {
                    (*it)->Activate();
                    break;
                }
            }
        }
    }
    // The loop above still posts App.StateExited, so the events stay registered until the stack is
    // empty.
    queue.UnregisterEvent(eventStateInitialized);
    queue.UnregisterEvent(eventStateExited);
    queue.UnregisterEvent(eventStatePushed);
    queue.UnregisterEvent(eventStateRemoved);
    queue.UnregisterEvent(eventSendStateParam);
}

template <class Page> bool KSGameStateManagerOf<Page>::PushState(State* state) {
    if (state == nullptr) return false;
    stack.push_back(state);
    count = static_cast<int>(stack.size());
    // Set before Init so that the state can already reach its manager there. If Init returns
    // false, the state is still on the stack.
    state->manager = this;
    return state->Init();
}

template <class Page> void KSGameStateManagerOf<Page>::PopState() {
    if (stack.empty()) return;
    State* top = stack.back();
    // Taken off before Exit, so code running in Exit sees the stack without this state.
    stack.pop_back();
    count = static_cast<int>(stack.size());
    top->Exit();
    delete top;
    if (!stack.empty() && suppressResume == 0) stack.back()->OnResume();
}

template <class Page> bool KSGameStateManagerOf<Page>::ChangeState(State* state) {
    // The state beneath gets OnResume before the new one is initialised, unless suppressResume is
    // set.
    PopState();
    return PushState(state);
}

template <class Page> void KSGameStateManagerOf<Page>::UpdateStates(float dt) {
    // A copy: a state may change the stack from inside its update.
    std::list<State*> states = stack;
    // Goes from the top down. A blocking state still gets its own dt; those below get 0 unless
    // inactive or updateWhenCovered is set. With dt 0.016 and a blocking top, a plain state below
    // receives 0 and one with updateWhenCovered 0.016.
    bool blocked = false;
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        State* s = *it;
        if (!blocked) {
            s->Update(dt);
            if (s->blocksUpdate) blocked = true;
        } else if (s->inactive || s->updateWhenCovered) {
            s->Update(dt);
        } else {
            s->Update(0.0f);
        }
    }
}

template <class Page> bool KSGameStateManagerOf<Page>::HandleGuiEvent(const GUI::OutputEvent& event) {
    if (!stack.empty()) stack.back()->HandleGuiEvent(event);
    return true;
}

// ---- "App.ChangeState" text ----

namespace {
// Strips blanks only at the ends; tabs and inner blanks stay.
std::string TrimSpaces(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}
} // namespace

// "Menu(level=3, mode=a=b)" gives class Menu with level "3" and mode "a=b", since the first equals
// sign splits an item. Without a closing bracket only the class name is filled in. Blanks around
// the equals sign stay in the key and value.
StateRequest ParseStateRequest(const std::string& text) {
    StateRequest request;
    const size_t open = text.find('(');
    if (open == std::string::npos) {
        request.className = text;
        return request;
    }
    request.className = text.substr(0, open);
    const size_t close = text.find(')', open + 1);
    if (close == std::string::npos) return request;
    const std::string list = text.substr(open + 1, close - open - 1);
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string item = TrimSpaces(list.substr(start, comma - start));
        // Must advance before the continue statements below, or a skipped item would repeat
        // forever. After the last item it becomes list.size() + 1, which ends the loop.
        start = comma + 1;
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        request.params[item.substr(0, eq)] = item.substr(eq + 1);
    }
    return request;
}

// The template bodies live in this source file, so other files can link only against the page
// types instantiated here.
template class KSGameStateOf<Graphic::GFXPage>;
template class KSGameStateManagerOf<Graphic::GFXPage>;

} // namespace Nuvo::Gamebase
