#pragma once
// The play state: owns the world, creates the player's ship, turns the world's game events into
// score, deaths, checkpoints, level changes and upgrades, and draws the HUD below the play field.
// P (or joystick button 7) pauses, Escape returns to the menu, N skips a level, and after a death
// Space (or joystick button 0) restarts from the last checkpoint. There are no lives. After the
// fourth level the end screen follows. Registered as "GSGame".

#include "app/GameState.h"
#include "game/GameEvent.h"
#include "game/Level.h"

#include <cstdint>
#include <memory>

namespace Nuvo::Graphic {
class Font;
}
class CPlayer;
namespace Vantor {
struct tTestPlay;
}

class CGSGame : public Nuvo::Gamebase::KSGameState {
  public:
    static constexpr int kLastLevel = 4;
    static constexpr int kStartX = 14; // the ship's start, right of the checkpoint's scroll position
    static constexpr int kStartY = 45;
    // The level a new game starts at: 1, or another for demos and the level search (--level N),
    // still from a fresh start (no upgrades).
    static int startLevel;
    static constexpr int kHudY = 92;

    // The ship's upgrades as the game keeps them across deaths and levels.
    struct tUpgrades {
        int32_t weapon = 0;                 // selected weapon 0 to 2
        int32_t weaponLevel[3] = {0, 0, 0}; // one per weapon, 0 to 3
        int32_t speedLevel = 0;             // 0 to 3
    };

    // The keys of one update, read from the input service (or given by a test).
    struct tKeys {
        bool pause = false;   // P or joystick button 7
        bool escape = false;  // Escape
        bool skip = false;    // N
        bool respawn = false; // Space or joystick button 0
    };

    CLevel level;
    uint32_t score = 0;
    int levelNumber = 1;
    int checkpointX = 0;
    bool playerDead = false;
    bool paused = false;
    tUpgrades upgrades;
    tUpgrades checkpointUpgrades;

    CGSGame();
    ~CGSGame() override;
    CGSGame(const CGSGame& other);
    CGSGame& operator=(const CGSGame&) = delete;

    Nuvo::Gamebase::IGameState* Clone() const override;
    bool Init() override;
    void Exit() override;
    void Update(float dt) override;
    void Render(Nuvo::Graphic::GFXPage& page) override;

    // One update with the keys already read.
    void Step(float dt, const tKeys& keys);
    // The game-event handler registered on GameData().events, with the state as user data.
    static void OnGameEvent(void* user, const Vantor::tGameEvent* event);
    void HandleGameEvent(const Vantor::tGameEvent& event);

    // A new ship at checkpointX + 14, 45, appended to the world and made its player.
    CPlayer* CreatePlayer();
    // The HUD name of a weapon ("VULCAN", "BURST", "CLOUD"; "" for anything else).
    static const char* WeaponName(int weapon);
    // The track of a level: odd levels "sounds\game1.ogg", even ones "sounds\game2.ogg".
    static const char* LevelMusic(int number);
    // The end screen has been asked for; the world stands still until the state changes.
    bool Finished() const { return finished; }
    // The level test this play runs (null in a normal game): its level comes from memory, a lost
    // ship restarts at the test's start, and Escape, F5 or the level's end return to the editor.
    const Vantor::tTestPlay* TestPlay() const { return testPlay.get(); }

  private:
    void LoadLevelForPlay(int number);
    // Gives the ship the weapon, weapon levels and speed of a record.
    static void ApplyUpgrades(CPlayer* ship, const tUpgrades& record);
    static Nuvo::Graphic::Font* HudFont();

    bool finished = false;
    bool handlerRegistered = false;
    bool respawnArmed = false; // the ship has been down for a whole update
    std::shared_ptr<const Vantor::tTestPlay> testPlay;
    void EndTestPlay();
};
