/*
 * Runs a play session around one CLevel. Update turns key presses into tKeys and passes them to
 * Step, which handles pausing, leaving, skipping and respawning, and otherwise advances the world.
 * Events raised through GameData().events come back by OnGameEvent to HandleGameEvent, which keeps
 * the score, the checkpoint and the upgrade record. Starting or changing a level follows one
 * order: load it, create the ship, then restart the level at the scroll position. Leaving is only
 * requested, by posting "App.ChangeState", so updates may still arrive afterwards, and `finished`
 * keeps the world still for them.
 */
#include "game/GSGame.h"

#include "Common/Grafik/Font.h"
#include "Common/Grafik/GFXPage.h"
#include "framework/EventQueue.h"
#include "framework/ProgramPath.h"
#include "game/GameData.h"
#include "game/HighScores.h"
#include "game/Player.h"
#include "game/TestPlay.h"
#include "game/Trace.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "input/XBasicInput.h"

#include <cstdio>
#include <string>

using namespace Nuvo;
using namespace Nuvo::Gamebase;

namespace {
RegisterState<CGSGame> registerGame("GSGame");

constexpr int kPageWidth = 160;
constexpr int kJoyButtonPause = Strata::KEY_JOY1_BUTTON0 + 7;
constexpr int kJoyButtonRespawn = Strata::KEY_JOY1_BUTTON0;
constexpr int kMaxUpgradeLevel = 3;

// HUD layout: name and bars of the weapon, then "SPEED" and its bars.
constexpr int kWeaponNameX = 53;
constexpr int kSpeedTextX = 111;
// Left edges of the weapon bars are 91, 95, 99 and 103; the speed bars sit 52 further right, at
// 143, 147, 151 and 155.
constexpr int kBarX = 91;
constexpr int kBarStep = 4;
constexpr int kSpeedBarOffset = 52;
constexpr int kBarTop = 93;
constexpr int kBarBottom = 98;
constexpr int kPressSpaceY = 40;
constexpr int kPausedY = 50;

// May be null, so every use here tests it first; without a host the game runs on without music or
// sounds.
Vantor::IGameHost* Host() {
    return GameData().host;
}

void PlayMusic(const std::string& file) {
    if (Vantor::IGameHost* host = Host()) host->PlayMusic(file.c_str());
}

} // namespace

int CGSGame::startLevel = 1;

CGSGame::CGSGame() {
    name = "GSGame";
}

// The event handler is registered for one object's address, so a copy starts unregistered and adds
// its own in Init. The test play is shared with the source, not duplicated.
CGSGame::CGSGame(const CGSGame& other)
    : KSGameState(other), level(other.level), score(other.score), levelNumber(other.levelNumber),
      checkpointX(other.checkpointX), playerDead(other.playerDead), paused(other.paused),
      upgrades(other.upgrades), checkpointUpgrades(other.checkpointUpgrades), finished(other.finished),
      handlerRegistered(false), respawnArmed(other.respawnArmed), testPlay(other.testPlay) {
    name = "GSGame";
}

// Covers a state destroyed without Exit: the event list would otherwise keep a pointer to a dead
// object.
CGSGame::~CGSGame() {
    if (handlerRegistered) GameData().events.RemoveHandler(this, &CGSGame::OnGameEvent);
}

IGameState* CGSGame::Clone() const {
    return new CGSGame(*this);
}

const char* CGSGame::WeaponName(int weapon) {
    static const char* const names[3] = {"VULCAN", "BURST", "CLOUD"};
    return weapon >= 0 && weapon < 3 ? names[weapon] : "";
}

const char* CGSGame::LevelMusic(int number) {
    return number % 2 != 0 ? "sounds\\game1.ogg" : "sounds\\game2.ogg";
}

// The ship is both an entry of level.units and level.player. Its place depends on checkpointX, so
// that must be set beforehand: a checkpoint at 320 puts the ship at x 334.
CPlayer* CGSGame::CreatePlayer() {
    auto* ship = new CPlayer;
    ship->x = static_cast<float>(checkpointX + kStartX);
    ship->y = static_cast<float>(kStartY);
    level.units.push_back(ship);
    level.player = ship;
    return ship;
}

// Copies the weapon values directly but only ever raises the speed. With a record of speedLevel 2,
// a ship at 0 gets two SpeedUp calls; the loop's own limit ends it after three calls whatever the
// ship's level does. A null ship is ignored.
void CGSGame::ApplyUpgrades(CPlayer* ship, const tUpgrades& record) {
    if (ship == nullptr) return;
    ship->weapon = record.weapon;
    for (int i = 0; i < 3; ++i)
        ship->weaponLevel[i] = record.weaponLevel[i];
    // SpeedUp also raises the ship's speed, so the levels are climbed one by one.
    for (int i = 0; i < kMaxUpgradeLevel && ship->speedLevel < record.speedLevel; ++i)
        ship->SpeedUp();
}

// Only fills the level; each caller then creates the ship and calls level.Restart. In a test play
// the number does not choose the map, it only goes to the trace.
void CGSGame::LoadLevelForPlay(int number) {
    if (testPlay != nullptr)
        testPlay->Load(level);
    else
        level.LoadLevel(number);
    Vantor::Trace::Level(number);
}

bool CGSGame::Init() {
    // Comes first because the level number, the start position and the way the level is loaded all
    // depend on whether a test play is waiting.
    testPlay = Vantor::TakeTestPlay();
    // A start level outside 1 to kLastLevel falls back to 1, so 0 or 7 both begin at level 1. A
    // test play's own number replaces the result without this check.
    int first = startLevel >= 1 && startLevel <= kLastLevel ? startLevel : 1;
    if (testPlay != nullptr) first = testPlay->levelNumber;
    PlayMusic(MakePath(LevelMusic(first)));
    paused = false;
    // Guards against a second registration when Init runs again without an Exit between, which
    // would handle events such as score twice.
    if (!handlerRegistered) {
        GameData().events.AddHandler(this, &CGSGame::OnGameEvent);
        handlerRegistered = true;
    }
    upgrades = tUpgrades{};
    checkpointUpgrades = tUpgrades{};
    score = 0;
    checkpointX = testPlay != nullptr ? testPlay->startX : 0;
    playerDead = false;
    finished = false;
    levelNumber = first;
    LoadLevelForPlay(levelNumber);
    CreatePlayer();
    level.Restart(checkpointX);
    return true;
}

void CGSGame::Exit() {
    if (Vantor::IGameHost* host = Host()) host->StopMusic();
    if (handlerRegistered) {
        GameData().events.RemoveHandler(this, &CGSGame::OnGameEvent);
        handlerRegistered = false;
    }
}

void CGSGame::Update(float dt) {
    // Without an application or input service the keys keep their false defaults, and Step still
    // advances the world.
    tKeys keys;
    CVantor* app = CVantor::Get();
    if (Strata::XBasicInput* in = app != nullptr ? app->GetInput() : nullptr) {
        // Each test consumes its key's press, so every one is asked even when another answered.
        const bool p = in->ReleasedKeyPressed(Strata::KEY_P);
        const bool joyPause = in->ReleasedKeyPressed(kJoyButtonPause);
        keys.pause = p || joyPause;
        keys.escape = in->ReleasedKeyPressed(Strata::KEY_ESCAPE);
        keys.skip = in->ReleasedKeyPressed(Strata::KEY_N);
        if (testPlay != nullptr) {
            // A test plays one level from memory: F5 ends it as Escape does, and N has no next level.
            if (in->ReleasedKeyPressed(Strata::KEY_F5)) keys.escape = true;
            keys.skip = false;
        }
        // The respawn keys count from the update after the death on: a press left over from
        // play (or a key held since then) must not restart the ship before "PRESS SPACE" shows.
        if (playerDead) {
            const bool space = in->ReleasedKeyPressed(Strata::KEY_SPACE);
            const bool joyRespawn = in->ReleasedKeyPressed(kJoyButtonRespawn);
            keys.respawn = respawnArmed && (space || joyRespawn);
            respawnArmed = true;
        } else {
            respawnArmed = false;
        }
        // Letters typed into the console are no game keys (its "info" must not skip a level).
        if (app->GetFlags() & KS_CONSOLE_OPEN) keys = tKeys{};
    }
    Step(dt, keys);
}

void CGSGame::Step(float dt, const tKeys& keys) {
    // Pause is a toggle, so it relies on a press being reported once; a key reported as held would
    // flip it at each update.
    if (keys.pause) paused = !paused;
    if (keys.escape) {
        if (testPlay != nullptr) {
            EndTestPlay();
        } else {
            // A run left with points is offered to the high-score table by the title screen.
            if (!finished) Vantor::NoteFinishedRun(score, levelNumber);
            EventQueue::Instance().Post("App.ChangeState", std::string("GSMenu"));
        }
    }
    if (keys.skip) {
        levelNumber += 1;
        level.ClearUnits();
        LoadLevelForPlay(levelNumber);
        CreatePlayer();
        level.Restart(checkpointX);
    }
    // Escape and skip are handled above and work while paused. Respawning comes below, so a dead
    // player must first end the pause.
    if (paused) return;
    if (!playerDead) {
        // After the last level the end screen is on its way: the world stands still meanwhile, so
        // the finished level cannot report its end (and ask for the end screen) again.
        if (!finished) level.Update(dt);
        return;
    }
    if (!keys.respawn) return;

    // The level is loaded anew, then the ship gets the upgrades recorded at the checkpoint, so
    // anything collected since is lost. The score is left as it is.
    playerDead = false;
    LoadLevelForPlay(levelNumber);
    CPlayer* ship = CreatePlayer();
    upgrades = checkpointUpgrades;
    ApplyUpgrades(ship, upgrades);
    level.Restart(checkpointX);
    PlayMusic(LevelMusic(levelNumber));
}

// Needs a test play; both callers check for one. `finished` makes the request go out once, even if
// Escape and the level's end both ask for it.
void CGSGame::EndTestPlay() {
    if (finished) return;
    finished = true;
    EventQueue::Instance().Post("App.ChangeState", testPlay->back);
}

// The handler list knows only plain functions, so the state comes back through the user pointer,
// which has to be the same `this` that was registered.
void CGSGame::OnGameEvent(void* user, const Vantor::tGameEvent* event) {
    if (user == nullptr || event == nullptr) return;
    static_cast<CGSGame*>(user)->HandleGameEvent(*event);
}

void CGSGame::HandleGameEvent(const Vantor::tGameEvent& event) {
    switch (event.type) {
    case Vantor::GE_SCORE:
        // The sum is unsigned 32-bit and wraps at its upper end instead of overflowing into
        // undefined behaviour.
        score += static_cast<uint32_t>(event.p1);
        Vantor::Trace::GameEvent(event, score, levelNumber);
        break;
    case Vantor::GE_PLAYER_DIED:
        playerDead = true;
        Vantor::Trace::GameEvent(event, score, levelNumber);
        if (Vantor::IGameHost* host = Host()) host->PlaySound(Vantor::SOUND_DEAD);
        break;
    case Vantor::GE_CHECKPOINT:
        // A test restarts where it started, with the weapons it started with.
        if (testPlay == nullptr) {
            checkpointX = event.p1;
            checkpointUpgrades = upgrades;
        }
        Vantor::Trace::GameEvent(event, score, levelNumber);
        break;
    case Vantor::GE_LEVEL_DONE: {
        // A repeated report after the end has been handled must not note the run or ask for a
        // state change again.
        if (finished) break;
        Vantor::Trace::GameEvent(event, score, levelNumber);
        if (testPlay != nullptr) {
            EndTestPlay();
            break;
        }
        if (levelNumber == kLastLevel) {
            // Besides halting the world, this stops Step from noting the run a second time if
            // Escape is pressed before the end screen appears.
            finished = true;
            Vantor::NoteFinishedRun(score, levelNumber);
            EventQueue::Instance().Post("App.ChangeState", std::string("GSDone"));
            break;
        }
        levelNumber += 1;
        PlayMusic(LevelMusic(levelNumber));
        // The ship's weapon and levels are read before ClearUnits, because the ship is one of
        // those units. If there is no player ship, the record keeps what the upgrade events have
        // counted.
        if (auto* ship = dynamic_cast<CPlayer*>(level.player)) {
            upgrades.weapon = ship->weapon;
            for (int i = 0; i < 3; ++i)
                upgrades.weaponLevel[i] = ship->weaponLevel[i];
            upgrades.speedLevel = ship->speedLevel;
        }
        level.ClearUnits();
        LoadLevelForPlay(levelNumber);
        // Must precede CreatePlayer, which would otherwise place the ship at the old level's
        // checkpoint.
        checkpointX = 0;
        ApplyUpgrades(CreatePlayer(), upgrades);
        level.Restart(0);
        break;
    }
    case Vantor::GE_WEAPON_UP: {
        const int w = event.p1;
        // The event changes the record only, not the ship. The range test protects the array from
        // an unexpected weapon number, and a level already at 3 stays there.
        if (w >= 0 && w < 3 && upgrades.weaponLevel[w] < kMaxUpgradeLevel) upgrades.weaponLevel[w] += 1;
        Vantor::Trace::GameEvent(event, score, levelNumber);
        break;
    }
    case Vantor::GE_SPEED_UP:
        if (upgrades.speedLevel < kMaxUpgradeLevel) upgrades.speedLevel += 1;
        Vantor::Trace::GameEvent(event, score, levelNumber);
        break;
    default:
        break;
    }
}

// Points into the application object, so the caller must not free it; null when no application is
// running.
Graphic::Font* CGSGame::HudFont() {
    CVantor* app = CVantor::Get();
    return app != nullptr ? &app->font : nullptr;
}

void CGSGame::Render(Graphic::GFXPage& page) {
    level.Draw(page);
    Graphic::Font* font = HudFont();

    char text[24];
    // Pads to eight digits, so 1250 shows as "00001250". A full 32-bit score needs ten digits,
    // which still fits the buffer.
    std::snprintf(text, sizeof text, "%08lu", static_cast<unsigned long>(score));
    if (font != nullptr) font->PutString(&page, 1, kHudY, text, Graphic::PUT_AUTO);

    // Without a ship the weapon name and the bars are left out, while the score and the messages
    // are still drawn.
    if (const auto* ship = dynamic_cast<const CPlayer*>(level.player)) {
        if (font != nullptr) {
            font->PutString(&page, kWeaponNameX, kHudY, WeaponName(ship->weapon), Graphic::PUT_AUTO);
            font->PutString(&page, kSpeedTextX, kHudY, "SPEED", Graphic::PUT_AUTO);
        }
        const uint32_t white = page.MapColor(0xFFFFFFFF);
        const uint32_t grey = page.MapColor(0xFFC0C0C0);
        const int weaponLevel = ship->weapon >= 0 && ship->weapon < 3 ? ship->weaponLevel[ship->weapon] : 0;
        // Bar i is filled when the level is at least i, so level 0 already shows one filled bar,
        // and level 3 fills all four.
        for (int i = 0; i < 4; ++i) {
            const int x = kBarX + kBarStep * i;
            if (weaponLevel >= i)
                page.Box(x, kBarTop, x + 2, kBarBottom, white);
            else
                page.Rectangle(x, kBarTop, x + 2, kBarBottom, grey);
            const int sx = x + kSpeedBarOffset;
            if (ship->speedLevel >= i)
                page.Box(sx, kBarTop, sx + 2, kBarBottom, white);
            else
                page.Rectangle(sx, kBarTop, sx + 2, kBarBottom, grey);
        }
    }

    if (font == nullptr) return;
    if (playerDead) {
        const char* msg = "PRESS SPACE";
        // Centred by measured width: a text 44 pixels wide starts at (160 - 44) / 2 = 58.
        font->PutString(&page, (kPageWidth - font->GetTextWidth(msg)) / 2, kPressSpaceY, msg,
                        Graphic::PUT_AUTO);
    }
    if (paused) {
        const char* msg = "PAUSED";
        font->PutString(&page, (kPageWidth - font->GetTextWidth(msg)) / 2, kPausedY, msg, Graphic::PUT_AUTO);
    }
}
