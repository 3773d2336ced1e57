#pragma once
// An ordered chain of named window-procedure handlers. Every message handed to Dispatch runs the
// first handler; a handler passes the message on with CallNext, and the last one's CallNext reaches
// the platform's default window procedure. A newly added name goes to the front, so it sees the
// messages first. Handlers may remove themselves or others while a message is being handled: the
// entry is unlinked once the outermost handler has returned.

#include "framework/Service.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Strata {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

// A handler: the object it was registered with, then the message.
using SubclassProc = LResult (*)(void* object, WindowHandle window, uint32_t message, WParam wParam,
                                 LParam lParam);

class ISubclassManager : public Nuvo::Service {
  public:
    // Replaces the object and callback of an entry of the same name in place, or inserts a new
    // entry at the front. Returns true.
    virtual bool AddHandler(const std::string& name, void* object, SubclassProc callback) = 0;
    // Unlinks the entry of that name (once no handler is running). Returns true.
    virtual bool RemoveHandler(const std::string& name) = 0;
    virtual bool IsEmpty() = 0;
    virtual LResult Dispatch(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) = 0;
    virtual LResult CallNext(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) = 0;
};

class SubclassManager : public ISubclassManager {
  public:
    struct Entry {
        std::string name;
        void* object = nullptr;
        SubclassProc callback = nullptr;
    };

    SubclassManager() = default;
    ~SubclassManager() override = default;
    SubclassManager(const SubclassManager&) = delete;
    SubclassManager& operator=(const SubclassManager&) = delete;

    bool AddHandler(const std::string& name, void* object, SubclassProc callback) override;
    bool RemoveHandler(const std::string& name) override;
    bool IsEmpty() override;
    LResult Dispatch(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) override;
    LResult CallNext(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) override;

    const std::vector<Entry>& Handlers() const { return handlers; }
    bool HasHandler(const std::string& name) const;

  protected:
    // The end of every chain: the platform's default window procedure.
    virtual LResult DefaultProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

  private:
    LResult Run(const Entry& entry, WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    void ApplyRemovals();

    std::vector<Entry> handlers;              // the first entry runs first
    std::vector<std::string> current;         // name of the handler running at each nesting level
    std::vector<std::string> pendingRemovals; // removed while a message was being handled
    int depth = 0;
};

} // namespace Strata
