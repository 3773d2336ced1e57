#pragma once
// SDL keyboard codes in the numbering the engine uses: DirectInput scan codes (extended keys with
// 128 added), and SDL key events turned into the Windows key messages the engine's window
// procedures expect.

#include "platform/InputDevices.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::sdl2 {

// The DirectInput scan code of an SDL scancode; 0 when the key has none.
uint32_t ScanCodeFromSdl(SDL_Scancode scancode);
// Every SDL scancode that gives this DirectInput scan code (several keys may share one).
const std::vector<SDL_Scancode>& SdlScancodesFor(uint32_t scanCode);

// The Windows virtual key the current keyboard layout gives for a key, for the keys whose virtual
// key follows the layout (letters, digits and punctuation); 0 for every other key.
uint32_t LayoutVirtualKey(SDL_Scancode scancode);

// Whether any SDL key of this DirectInput scan code is down in SDL's keyboard state.
bool ScanCodeDown(uint32_t scanCode);
// SDL's keyboard state changes only while events are pumped: the pump counts itself here, so that
// the keyboard knows when its state may have changed.
void NoteEventsPumped();
uint64_t EventPumps();

// The Windows key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP) for an SDL key event:
// wParam the virtual-key code, lParam the repeat count 1, the scan code in bits 16-23, the
// extended bit 24, the Alt context bit 29, the previous-state bit 30 and the transition bit 31.
// False for keys without a scan code.
bool TranslateKeyEvent(const SDL_KeyboardEvent& event, KeyMessage& message);

} // namespace platform::sdl2
