#pragma once
// What the play field needs from the running application: sound effects, music and the player's
// controls. The application installs its implementation in GameData().host; without one the world
// runs silently and the ship sees no input (the editor and the tests).

namespace Vantor {

// The six sound effects the application loads at start.
enum GameSound {
    SOUND_BIGEXP,    // sounds\bigexp.wav
    SOUND_EXPSMALL,  // sounds\expsmall.wav
    SOUND_SHOT,      // sounds\shot.wav
    SOUND_EXTRA,     // sounds\extra.wav
    SOUND_LEVELDONE, // sounds\leveldone.wav
    SOUND_DEAD,      // sounds\dead.wav
};

// The ten player controls, by number.
enum GameControl {
    CONTROL_LEFT = 0,
    CONTROL_RIGHT = 1,
    CONTROL_UP = 2,
    CONTROL_DOWN = 3,
    CONTROL_FIRE = 4,
    CONTROL_WEAPON1 = 5,
    CONTROL_WEAPON2 = 6,
    CONTROL_WEAPON3 = 7,
    CONTROL_PREVWEAPON = 8,
    CONTROL_NEXTWEAPON = 9,
};

class IGameHost {
  public:
    virtual ~IGameHost() = default;
    // Plays one of the loaded effects (the sound service's Play with the effect's id and 0).
    virtual void PlaySound(GameSound sound) = 0;
    // Loads a music track (path as given, e.g. "sounds\\boss.ogg") and plays it looping.
    virtual void PlayMusic(const char* file) = 0;
    virtual void StopMusic() = 0;
    // The control's virtual key is held now.
    virtual bool ControlHeld(int control) = 0;
    // The control's virtual key was pressed since the last poll (one report per press).
    virtual bool ControlPressed(int control) = 0;
    // Either Shift key is down.
    virtual bool ShiftDown() = 0;
};

} // namespace Vantor
