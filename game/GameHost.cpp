/*
 * Passes the play field's requests on to the sound, music and input services, and does nothing or
 * answers false where a service is absent.
 */
#include "game/GameHost.h"

#include "input/XInput.h"
#include "sound/XMusic.h"
#include "sound/XSound.h"

namespace Vantor {

void CGameHost::PlaySound(GameSound sound) {
    int index = static_cast<int>(sound);
    if (index < 0 || index >= 6) return;
    if (Strata::XSound* service = Strata::GetSoundService()) service->Play(soundIds[index], 0);
}

void CGameHost::PlayMusic(const char* file) {
    // music points to a pointer, so both levels are tested; a track that fails to load isn't
    // played.
    if (music && *music && (*music)->LoadMusic(file)) (*music)->Play(true);
}

void CGameHost::StopMusic() {
    if (music && *music) (*music)->Stop();
}

bool CGameHost::ControlHeld(int control) {
    return input && input->VKeyPressed(input->GetControlVKey(control));
}

bool CGameHost::ControlPressed(int control) {
    return input && input->ReleasedVKeyPressed(input->GetControlVKey(control));
}

bool CGameHost::ShiftDown() {
    return input && input->ShiftPressed();
}

} // namespace Vantor
