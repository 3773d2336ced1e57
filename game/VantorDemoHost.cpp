// What the attract mode asks of the application object: swapping the input service between a
// played demo's devices and the system's, with the right bindings each time, and a fresh state
// stack. The player's bindings are kept as key codes, since the virtual keys are numbered anew by
// every input service.

#include "game/Vantor.h"

#include "input/XBasicInput.h"

namespace {
// The actions and their pad bindings.
constexpr int kControls = 2 * CVantor::kActionCount;
} // namespace

std::vector<int> CVantor::BoundKeyCodes() {
    std::vector<int> codes(kControls, 0);
    Strata::XBasicInput* in = GetInput();
    if (in == nullptr) return codes;
    for (int control = 0; control < kControls; ++control) {
        const int vkey = in->GetControlVKey(control);
        if (vkey > 0 && vkey < static_cast<int>(in->VKeys().size())) codes[control] = in->VKeys()[vkey].keyCode;
    }
    return codes;
}

bool CVantor::StartDemoInput(const std::vector<int32_t>& bindings) {
    if (!RecreateInput()) return false;
    // As a played demo starts: its own action keys, the default pad bindings.
    const std::vector<int32_t>* before = startBindingsGiven;
    startBindingsGiven = &bindings;
    LoadBindings();
    startBindingsGiven = before;
    LoadPadBindings(false);
    return true;
}

bool CVantor::RestoreInput(const std::vector<int>& keyCodes) {
    if (!RecreateInput()) return false;
    Strata::XBasicInput* in = GetInput();
    // The pad defaults first (they also make Back act as Escape), then every control as it was.
    LoadPadBindings(false);
    for (int control = 0; control < kControls && control < static_cast<int>(keyCodes.size()); ++control) {
        in->RemoveControl(control);
        auto it = in->KeyToVKey().find(keyCodes[control]);
        if (keyCodes[control] != 0 && it != in->KeyToVKey().end()) in->SetControlVKey(control, it->second);
    }
    return true;
}

void CVantor::ReplaceStates(State* first) {
    while (GetStateCount() > 0)
        PopState();
    PushState(first);
}
