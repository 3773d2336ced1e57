#pragma once
// Game states: the program's screens (menu, play, options, end screen, editor). A state is created
// by class name through the CloneFactory, lives on the stack of a KSGameStateManager (which owns
// it), and receives a per-frame Update with the frame time, a Render onto the page, and the
// fixed-rate Tick while it is the topmost active state.

#include "Common/Grafik/GFXPage.h"
#include "framework/Events.h"
#include "app/Keystone.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>

namespace Nuvo::GUI {
// A notification of the GUI component toolkit; the state manager only forwards it.
struct OutputEvent {
    std::string name;
    int32_t type = 0;
    int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
};
} // namespace Nuvo::GUI

namespace Nuvo::Gamebase {

// Anything the factory creates by class name carries that name.
class ICloneAble {
  public:
    virtual ~ICloneAble() = default;
    std::string name;
};

template <class Page> class KSGameStateManagerOf;

// The state interface over a page type.
template <class Page> class IGameStateOf : public ICloneAble {
  public:
    using PageType = Page;
    using Manager = KSGameStateManagerOf<Page>;

    ~IGameStateOf() override = default;
    // A new copy of the state (name, params, flags and the state's own data).
    virtual IGameStateOf* Clone() const = 0;
    // Called by PushState; its result is PushState's result.
    virtual bool Init() { return true; }
    // Called by PopState before the state is deleted.
    virtual void Exit() {}
    virtual void Render(Page& page) = 0;
    // Per rendered frame, dt in seconds.
    virtual void Update(float /*dt*/) {}
    // The fixed-rate step of the topmost active state.
    virtual void Tick() {}
    virtual void Reserved7() {}
    // Used when the manager is destroyed: resumes the state.
    virtual void Activate() { OnResume(); }
    // The state became the top of the stack again after a pop.
    virtual void OnResume() {}
    virtual void Reserved10() {}
    virtual void Reserved11() {}
    // GUI notifications for the top state.
    virtual bool HandleGuiEvent(const GUI::OutputEvent& /*event*/) { return false; }

    Manager* manager = nullptr;
    std::map<std::string, std::string> params;
    uint8_t blocksUpdate = 1;
    uint8_t inactive = 0;
    uint8_t updateWhenCovered = 1;
};

using IGameState = IGameStateOf<Graphic::GFXPage>;

// The base of every game state: a listener for framework events with its own queue.
template <class Page> class KSGameStateOf : public IGameStateOf<Page>, public EventListener<KeystoneEvent> {
  public:
    bool HandleEvent(const KeystoneEvent& /*event*/) override { return false; }

  protected:
    // Asks for a change to the state of that class at the next dispatch of the "GlobalQueue".
    void RequestStateChange(const std::string& className);
};

using KSGameState = KSGameStateOf<Graphic::GFXPage>;

// The process-wide state factory: class name -> creation function.
class CloneFactory {
  public:
    using Creator = std::function<IGameState*()>;

    static CloneFactory& Instance();

    // Stores the creator; false (and no change) when the name exists and overwrite is false.
    bool Register(const std::string& name, Creator creator, bool overwrite);
    // A new object of the class, named `name`; null when the name is not registered.
    IGameState* Create(const std::string& name) const;
    bool IsRegistered(const std::string& name) const { return creators.count(name) != 0; }
    void Unregister(const std::string& name) { creators.erase(name); }

  private:
    std::map<std::string, Creator> creators;
};

// Registers a state class under a name during static initialisation:
//   static Nuvo::Gamebase::RegisterState<CGSMenu> registerMenu("GSMenu");
template <class T> struct RegisterState {
    explicit RegisterState(const char* name) {
        CloneFactory::Instance().Register(
            name, [] { return static_cast<IGameState*>(new T); }, true);
    }
};

// The stack of states, bottom first. The manager owns the states on it.
template <class Page> class KSGameStateManagerOf : public EventListener<GUI::OutputEvent> {
  public:
    using State = IGameStateOf<Page>;

    KSGameStateManagerOf();
    ~KSGameStateManagerOf() override;
    KSGameStateManagerOf(const KSGameStateManagerOf&) = delete;
    KSGameStateManagerOf& operator=(const KSGameStateManagerOf&) = delete;

    // Appends the state on top, sets its manager and returns its Init result. A null state is
    // refused (false).
    virtual bool PushState(State* state);
    // Removes the top state: Exit, delete, and OnResume on the new top (unless suppressed).
    virtual void PopState();
    // PopState, then PushState.
    virtual bool ChangeState(State* state);
    // Update with dt for every state down to and including the first blocking one; below it, dt for
    // states that are inactive or update when covered, 0 for the others.
    virtual void UpdateStates(float dt);
    // Forwards to the top state; true.
    virtual bool HandleGuiEvent(const GUI::OutputEvent& event);
    bool HandleEvent(const GUI::OutputEvent& event) override { return HandleGuiEvent(event); }

    int GetStateCount() const { return static_cast<int>(stack.size()); }
    State* TopState() const { return stack.empty() ? nullptr : stack.back(); }
    const std::list<State*>& States() const { return stack; }
    void SetSuppressResume(bool on) { suppressResume = on ? 1 : 0; }

  protected:
    std::list<State*> stack;
    int count = 0;
    uint8_t suppressResume = 0;
    int32_t eventStateInitialized = 0;
    int32_t eventStateExited = 0;
    int32_t eventStatePushed = 0;
    int32_t eventStateRemoved = 0;
    int32_t eventSendStateParam = 0;
};

using KSGameStateManager = KSGameStateManagerOf<Graphic::GFXPage>;

// The text of an "App.ChangeState" request split into class name and parameters: the name is the
// text before the first '(' (or all of it); the list runs to the first ')' after it (no ')': no
// parameters). Items are separated by ',', trimmed of spaces at both ends; empty items and items
// without '=' are skipped; the key is the text before the first '=', the value the rest.
struct StateRequest {
    std::string className;
    std::map<std::string, std::string> params;
};
StateRequest ParseStateRequest(const std::string& text);

extern template class KSGameStateOf<Graphic::GFXPage>;
extern template class KSGameStateManagerOf<Graphic::GFXPage>;

} // namespace Nuvo::Gamebase
