// The play state on small hand-made levels: game events, death and respawn, pause, level changes,
// the level-skip key, the trace lines and the HUD bars.

#include "Common/Grafik/GFXPage.h"
#include "framework/EventQueue.h"
#include "framework/ProgramPath.h"
#include "game/GSGame.h"
#include "game/GameData.h"
#include "game/Player.h"
#include "game/SaveSpot.h"
#include "game/TestPlay.h"
#include "game/Trace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Vantor::tGameEvent;

namespace {

// Drives the play state directly, without a window or real sound. The fixture writes four small
// level files into a temporary folder, makes that folder the program's own, installs this
// recording host and opens a trace file. A test then calls Init, feeds the game through Send (game
// events) or Step (elapsed seconds and keys), and reads the outcome from the game, the host's
// records, the queued state requests and the trace. Host, queue, program path and trace are
// global, so SetUp must run before Init, and TearDown puts the host and the path back.
class FakeHost : public Vantor::IGameHost {
  public:
    std::vector<Vantor::GameSound> sounds;
    std::vector<std::string> music; // "play:<file>" or "stop"

    void PlaySound(Vantor::GameSound s) override { sounds.push_back(s); }
    void PlayMusic(const char* file) override { music.push_back(std::string("play:") + file); }
    void StopMusic() override { music.push_back("stop"); }
    // The input queries answer no, so no ship is steered or fires through the host; pause, escape,
    // skip and respawn reach the game as an argument of Step instead.
    bool ControlHeld(int) override { return false; }
    bool ControlPressed(int) override { return false; }
    bool ShiftDown() override { return false; }
};

// Records the texts of the "App.ChangeState" requests of the global queue.
struct ChangeRecorder : Nuvo::IGlobalEventListener {
    int32_t id = 0;
    std::vector<std::string> texts;
    ChangeRecorder() {
        // The id must be known before the listener is added, because the handler compares against
        // it.
        id = Nuvo::EventQueue::Instance().RegisterEvent("App.ChangeState");
        Nuvo::EventQueue::Instance().AddListener(this);
    }
    // The queue is global and outlives this object, so the listener has to be taken out before its
    // memory goes.
    ~ChangeRecorder() override { Nuvo::EventQueue::Instance().RemoveListener(this); }
    void HandleGlobalEvent(const Nuvo::GlobalEvent& e) override {
        if (e.id == id) texts.push_back(e.text);
    }
    // Delivers what is queued and hands over the texts collected so far. The swap leaves the list
    // empty, so a second call returns just the requests made since the first.
    std::vector<std::string> Take() {
        Nuvo::EventQueue::Instance().Dispatch();
        // A second round also gives a turn to anything still queued after the first one.
        Nuvo::EventQueue::Instance().Dispatch();
        std::vector<std::string> out;
        out.swap(texts);
        return out;
    }
};

tGameEvent Event(int type, int p1 = 0) {
    tGameEvent e;
    e.type = type;
    e.p1 = p1;
    return e;
}

// The tests read the result on the very next line without a Step, so they rely on the handlers
// running inside SendEvent.
void Send(int type, int p1 = 0) {
    GameData().events.SendEvent(Event(type, p1));
}

// The calls pass four bare flags, so the order matters: pause, escape, skip, respawn. Keys(false,
// false, false, true) is the respawn key alone.
CGSGame::tKeys Keys(bool pause, bool escape, bool skip, bool respawn) {
    CGSGame::tKeys k;
    k.pause = pause;
    k.escape = escape;
    k.skip = skip;
    k.respawn = respawn;
    return k;
}

const CGSGame::tKeys kNoKeys{};

class PlayState : public ::testing::Test {
  protected:
    // Members are built before SetUp and destroyed after TearDown, so the host still exists when
    // the global pointer to it is cleared.
    fs::path dir;
    FakeHost host;
    ChangeRecorder changes;

    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders; the removal below clears what an aborted run may have left under the
        // same name.
        dir = fs::temp_directory_path() /
              ("vantor_play_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // No file called vantor is created: the path just has to lie beside the data folder, since
        // the game looks for its levels relative to the program.
        Nuvo::SetProgramExecutablePath((dir / "vantor").string());
        for (int n = 1; n <= 4; ++n)
            WriteLevel(n);
        GameData().host = &host;
        // Throws away requests an earlier test left in the global queue, so that the first Take of
        // a test sees its own requests alone.
        changes.Take();
        ASSERT_TRUE(Vantor::Trace::Open((dir / "trace.txt").string()));
        // The tests leave the frame at 0, which is why the expected trace lines begin with
        // frame=0.
        Vantor::Trace::SetFrame(0);
    }
    void TearDown() override {
        // The trace file lies in the folder that is deleted below, so it is closed first.
        Vantor::Trace::Close();
        GameData().host = nullptr;
        Nuvo::SetProgramExecutablePath("");
        fs::remove_all(dir);
    }

    // An open corridor, 200 cells long; cell (0, 0) holds the level number so that a test can
    // tell which file was loaded. A save spot at startX 100 in every level.
    void WriteLevel(int n) {
        CLevel level;
        level.Create(200, CLevel::kRows);
        level.SetTile(0, 0, n);
        auto* spot = new CSaveSpot;
        spot->type = CUnit::TYPE_SAVESPOT;
        spot->startX = 100;
        spot->x = 40;
        spot->y = 45;
        level.pendingUnits.push_back(spot);
        // A failed ASSERT leaves just this function; SetUp goes on with the next level, but the
        // test is still marked as failed.
        ASSERT_TRUE(level.SaveLevelFile((dir / "data" / ("level" + std::to_string(n) + ".dat")).string()));
    }

    // Reads the file while the trace is still open, so each line must have reached the file by the
    // time the event that wrote it returns.
    std::vector<std::string> TraceLines() {
        std::ifstream in(dir / "trace.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Gives null when the level has no player or the unit is of another class. Fetch the ship
    // again after a respawn or level change, because the level is then built anew.
    static CPlayer* Ship(CGSGame& game) { return dynamic_cast<CPlayer*>(game.level.player); }
    static int LoadedLevel(CGSGame& game) { return game.level.GetTile(0, 0); }
    // Compares addresses only, so the unit passed in is not accessed.
    static bool Owns(CGSGame& game, const CUnit* u) {
        for (const CUnit* v : game.level.units)
            if (v == u) return true;
        return false;
    }
};

} // namespace

TEST_F(PlayState, InitStartsANewGameAtLevelOne) {
    CGSGame game;
    // Values a fresh game would not have, so the checks below prove that Init resets them.
    game.score = 77;
    game.levelNumber = 3;
    game.paused = true;
    ASSERT_TRUE(game.Init());
    EXPECT_EQ(game.name, "GSGame");
    EXPECT_EQ(game.score, 0u);
    EXPECT_EQ(game.levelNumber, 1);
    EXPECT_EQ(game.checkpointX, 0);
    EXPECT_FALSE(game.paused);
    EXPECT_FALSE(game.playerDead);
    EXPECT_EQ(LoadedLevel(game), 1);
    CPlayer* ship = Ship(game);
    ASSERT_NE(ship, nullptr);
    EXPECT_TRUE(Owns(game, ship));
    // The ship starts 14 to the right of the scroll position: 0 + 14 here, 100 + 14 = 114 after a
    // respawn at a checkpoint at 100.
    EXPECT_FLOAT_EQ(ship->x, 14.0f);
    EXPECT_FLOAT_EQ(ship->y, 45.0f);
    EXPECT_FLOAT_EQ(game.level.scrollX, 0.0f);
    ASSERT_EQ(host.music.size(), 1u);
    // Init's track is expected as MakePath returns it, while respawns and level changes are
    // expected to pass the bare name.
    EXPECT_EQ(host.music[0], "play:" + MakePath("sounds\\game1.ogg"));
    EXPECT_EQ(TraceLines(), std::vector<std::string>{"frame=0 level=1"});
    game.Exit();
}

TEST_F(PlayState, ScoreAndUpgradeEventsWithTheirLimits) {
    CGSGame game;
    game.Init();
    Send(Vantor::GE_SCORE, 10);
    Send(Vantor::GE_SCORE, 5);
    EXPECT_EQ(game.score, 15u);

    for (int i = 0; i < 5; ++i)
        Send(Vantor::GE_WEAPON_UP, 1); // stops at 3
    Send(Vantor::GE_WEAPON_UP, 2);
    Send(Vantor::GE_WEAPON_UP, 7);  // no such weapon: ignored
    Send(Vantor::GE_WEAPON_UP, -1); // likewise
    for (int i = 0; i < 4; ++i)
        Send(Vantor::GE_SPEED_UP);
    Send(99, 1000); // unknown types are ignored
    EXPECT_EQ(game.upgrades.weaponLevel[0], 0);
    EXPECT_EQ(game.upgrades.weaponLevel[1], 3);
    EXPECT_EQ(game.upgrades.weaponLevel[2], 1);
    EXPECT_EQ(game.upgrades.speedLevel, 3);
    EXPECT_EQ(game.score, 15u);

    // The ship itself is not touched by the record: the world upgrades it.
    EXPECT_EQ(Ship(game)->weaponLevel[1], 0);
    EXPECT_EQ(Ship(game)->speedLevel, 0);

    const std::vector<std::string> lines = TraceLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "frame=0 event=SCORE p=10 score=10");
    EXPECT_EQ(lines[2], "frame=0 event=SCORE p=5 score=15");
    EXPECT_EQ(lines[3], "frame=0 event=WEAPON_UP p=1");
    // The event of type 99 was sent after the last speed-up, so this also shows that an unknown
    // type writes no line.
    EXPECT_EQ(lines.back(), "frame=0 event=SPEED_UP");
    game.Exit();
}

TEST_F(PlayState, ScoreWrapsAsAnUnsignedNumber) {
    CGSGame game;
    game.Init();
    game.score = 0xFFFFFFF0u;
    Send(Vantor::GE_SCORE, 0x20);
    // 0xFFFFFFF0 + 0x20 is 0x100000010; the low 32 bits that remain are 0x10.
    EXPECT_EQ(game.score, 0x10u);
    game.Exit();
}

TEST_F(PlayState, DeathFreezesTheWorldUntilRespawnAtTheCheckpoint) {
    CGSGame game;
    game.Init();
    // Collected before the checkpoint: kept by it.
    Send(Vantor::GE_WEAPON_UP, 0);
    Send(Vantor::GE_SPEED_UP);
    game.upgrades.weapon = 2;
    // The checkpoint copies the record: weapon 2, weapon level 1 and speed level 1. The two events
    // after it raise the record to level 2 each, and the respawn must bring both back to 1.
    Send(Vantor::GE_CHECKPOINT, 100);
    EXPECT_EQ(game.checkpointX, 100);
    // Collected after it: lost by dying.
    Send(Vantor::GE_WEAPON_UP, 0);
    Send(Vantor::GE_SPEED_UP);

    host.sounds.clear();
    host.music.clear();
    Send(Vantor::GE_PLAYER_DIED);
    EXPECT_TRUE(game.playerDead);
    EXPECT_EQ(host.sounds, std::vector<Vantor::GameSound>{Vantor::SOUND_DEAD});

    const float scroll = game.level.scrollX;
    // One second in all, enough to move the scroll position if the world were running.
    for (int i = 0; i < 10; ++i)
        game.Step(0.1f, kNoKeys);
    EXPECT_FLOAT_EQ(game.level.scrollX, scroll);
    EXPECT_TRUE(game.playerDead);

    game.level.SetTile(0, 0, 42); // the respawn rebuilds the level from its file
    game.Step(0.1f, Keys(false, false, false, true));
    EXPECT_FALSE(game.playerDead);
    EXPECT_EQ(LoadedLevel(game), 1);
    // The save spot's startX is also exactly 100, and the loop further down expects it gone: a
    // unit at the restart position itself counts as passed.
    EXPECT_FLOAT_EQ(game.level.scrollX, 100.0f);
    CPlayer* ship = Ship(game);
    ASSERT_NE(ship, nullptr);
    EXPECT_FLOAT_EQ(ship->x, 114.0f);
    EXPECT_FLOAT_EQ(ship->y, 45.0f);
    EXPECT_EQ(ship->weapon, 2);
    EXPECT_EQ(ship->weaponLevel[0], 1);
    EXPECT_EQ(ship->speedLevel, 1);
    EXPECT_FLOAT_EQ(ship->speed, 40.0f); // speed grows with every SpeedUp
    EXPECT_EQ(game.upgrades.weaponLevel[0], 1);
    EXPECT_EQ(game.upgrades.speedLevel, 1);
    // The list was cleared before the death, so the one entry comes from the respawn and the death
    // itself left the music alone.
    EXPECT_EQ(host.music, std::vector<std::string>{"play:sounds\\game1.ogg"});

    // The save spot behind the checkpoint is gone; the world runs again.
    for (const CUnit* u : game.level.pendingUnits)
        EXPECT_NE(u->type, CUnit::TYPE_SAVESPOT);
    game.Step(0.5f, kNoKeys);
    EXPECT_GT(game.level.scrollX, 100.0f);

    const std::vector<std::string> lines = TraceLines();
    ASSERT_GE(lines.size(), 2u);
    // The death and the reload are the last two lines, so the frozen steps between them wrote
    // nothing.
    EXPECT_EQ(lines[lines.size() - 2], "frame=0 event=PLAYER_DIED");
    EXPECT_EQ(lines.back(), "frame=0 level=1");
    game.Exit();
}

TEST_F(PlayState, DeathBeforeAnyCheckpointRestartsFromTheStartWithoutUpgrades) {
    CGSGame game;
    game.Init();
    // Moves the world off its start first; otherwise a scroll position of 0 after the respawn
    // would prove nothing.
    game.Step(1.0f, kNoKeys);
    Send(Vantor::GE_WEAPON_UP, 0);
    Send(Vantor::GE_SPEED_UP);
    Send(Vantor::GE_PLAYER_DIED);
    game.Step(0.1f, Keys(false, false, false, true));
    EXPECT_FLOAT_EQ(game.level.scrollX, 0.0f);
    EXPECT_FLOAT_EQ(Ship(game)->x, 14.0f);
    EXPECT_EQ(Ship(game)->weaponLevel[0], 0);
    EXPECT_EQ(Ship(game)->speedLevel, 0);
    EXPECT_EQ(game.upgrades.weaponLevel[0], 0);
    EXPECT_EQ(game.upgrades.speedLevel, 0);
    game.Exit();
}

TEST_F(PlayState, PauseStopsTheWorldAndTheRespawn) {
    CGSGame game;
    game.Init();
    // Each Step with the pause flag set flips the pause. Zero seconds keep the world where it is,
    // whatever the order inside the update.
    game.Step(0.0f, Keys(true, false, false, false));
    EXPECT_TRUE(game.paused);
    const float scroll = game.level.scrollX;
    const float shipX = Ship(game)->x;
    for (int i = 0; i < 10; ++i)
        game.Step(0.1f, kNoKeys);
    EXPECT_FLOAT_EQ(game.level.scrollX, scroll);
    EXPECT_FLOAT_EQ(Ship(game)->x, shipX);
    game.Step(0.1f, Keys(true, false, false, false));
    EXPECT_FALSE(game.paused);
    EXPECT_GT(game.level.scrollX, scroll); // the unpausing update already runs the world

    // Pausing while dead: the respawn key does nothing until the game runs again.
    Send(Vantor::GE_PLAYER_DIED);
    game.Step(0.1f, Keys(true, false, false, false));
    game.Step(0.1f, Keys(false, false, false, true));
    EXPECT_TRUE(game.playerDead);
    EXPECT_TRUE(game.paused);
    // This step unpauses without the respawn key, so the ship stays dead: the press made during
    // the pause was not remembered.
    game.Step(0.1f, Keys(true, false, false, false));
    EXPECT_TRUE(game.playerDead);
    game.Step(0.1f, Keys(false, false, false, true));
    EXPECT_FALSE(game.playerDead);
    game.Exit();
}

TEST_F(PlayState, EscapeAsksForTheMenuAndTheUpdateStillRuns) {
    CGSGame game;
    game.Init();
    game.Step(0.5f, Keys(false, true, false, false));
    // The game only queues the request, and the recorder sees it once Take dispatches the queue.
    EXPECT_EQ(changes.Take(), std::vector<std::string>{"GSMenu"});
    EXPECT_GT(game.level.scrollX, 0.0f);
    game.Exit();
}

TEST_F(PlayState, LevelDoneCarriesTheShipsUpgradesToTheNextLevel) {
    CGSGame game;
    game.Init();
    Send(Vantor::GE_SCORE, 30);
    // Set in the record alone and then saved by the checkpoint; the ship's own level stays 0. The
    // two differ on purpose, so the checks can tell which one each step reads.
    game.upgrades.weaponLevel[0] = 2;
    Send(Vantor::GE_CHECKPOINT, 100);
    // The ship's real state counts, not the record.
    CPlayer* ship = Ship(game);
    ship->weapon = 1;
    ship->weaponLevel[1] = 3;
    ship->SpeedUp();
    ship->SpeedUp();
    host.music.clear();

    Send(Vantor::GE_LEVEL_DONE);
    EXPECT_EQ(game.levelNumber, 2);
    EXPECT_EQ(LoadedLevel(game), 2);
    EXPECT_EQ(game.checkpointX, 0);
    EXPECT_FLOAT_EQ(game.level.scrollX, 0.0f);
    EXPECT_EQ(game.score, 30u);
    EXPECT_EQ(host.music, std::vector<std::string>{"play:sounds\\game2.ogg"});
    CPlayer* next = Ship(game);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(Owns(game, next));
    EXPECT_FLOAT_EQ(next->x, 14.0f);
    EXPECT_EQ(next->weapon, 1);
    EXPECT_EQ(next->weaponLevel[0], 0);
    EXPECT_EQ(next->weaponLevel[1], 3);
    EXPECT_EQ(next->speedLevel, 2);
    EXPECT_EQ(game.upgrades.weapon, 1);
    EXPECT_EQ(game.upgrades.weaponLevel[1], 3);
    // The checkpoint of the finished level still holds what it saved.
    EXPECT_EQ(game.checkpointUpgrades.weaponLevel[0], 2);
    EXPECT_EQ(game.checkpointUpgrades.weaponLevel[1], 0);

    // Dying before the new level's first checkpoint restores those older upgrades.
    Send(Vantor::GE_PLAYER_DIED);
    // The respawn takes the checkpoint's copy, so the levels swap: weapon 0 goes from 0 to 2 and
    // weapon 1 from 3 to 0.
    game.Step(0.1f, Keys(false, false, false, true));
    EXPECT_EQ(Ship(game)->weaponLevel[0], 2);
    EXPECT_EQ(Ship(game)->weaponLevel[1], 0);
    EXPECT_EQ(host.music.back(), "play:sounds\\game2.ogg");

    const std::vector<std::string> lines = TraceLines();
    // The event is traced with the number of the level just finished, before the number moves on
    // to 2.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "frame=0 event=LEVEL_DONE level=1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "frame=0 level=2"), lines.end());
    game.Exit();
}

TEST_F(PlayState, TheFourthLevelDoneAsksForTheEndScreenOnce) {
    CGSGame game;
    game.Init();
    // Three events lead from level 1 to level 4.
    for (int n = 1; n < 4; ++n)
        Send(Vantor::GE_LEVEL_DONE);
    ASSERT_EQ(game.levelNumber, 4);
    EXPECT_EQ(LoadedLevel(game), 4);
    EXPECT_EQ(host.music.back(), "play:sounds\\game2.ogg");
    EXPECT_TRUE(changes.Take().empty());

    Send(Vantor::GE_LEVEL_DONE);
    Send(Vantor::GE_LEVEL_DONE); // a finished level would report again in its next update
    EXPECT_TRUE(game.Finished());
    EXPECT_EQ(game.levelNumber, 4);
    EXPECT_EQ(changes.Take(), std::vector<std::string>{"GSDone"});
    const float scroll = game.level.scrollX;
    game.Step(0.5f, kNoKeys);
    EXPECT_FLOAT_EQ(game.level.scrollX, scroll);

    int done = 0;
    // The comparison adds 1 or 0; a total of 1 shows that the second event was dropped before it
    // was traced.
    for (const std::string& line : TraceLines())
        done += line == "frame=0 event=LEVEL_DONE level=4";
    EXPECT_EQ(done, 1);
    game.Exit();
}

TEST_F(PlayState, SkipKeyLoadsTheNextLevelWithAPlainShip) {
    CGSGame game;
    game.Init();
    Send(Vantor::GE_LEVEL_DONE); // to level 2
    Send(Vantor::GE_SCORE, 12);
    // Raised on the ship alone, while the event below raises the record to 1. After the skip the
    // new ship has level 0 and the record keeps its 1: a skip applies neither to the ship.
    Ship(game)->weaponLevel[0] = 3;
    Send(Vantor::GE_WEAPON_UP, 0);
    game.checkpointX = 100;
    host.music.clear();

    // With no time passing, the scroll position is still exactly the old checkpoint's 100 when it
    // is checked.
    game.Step(0.0f, Keys(false, false, true, false));
    EXPECT_EQ(game.levelNumber, 3);
    EXPECT_EQ(LoadedLevel(game), 3);
    EXPECT_TRUE(host.music.empty()); // level 2's track plays on
    EXPECT_EQ(game.score, 12u);
    EXPECT_EQ(game.upgrades.weaponLevel[0], 1);
    EXPECT_EQ(game.checkpointX, 100);
    EXPECT_FLOAT_EQ(game.level.scrollX, 100.0f);
    ASSERT_NE(Ship(game), nullptr);
    EXPECT_FLOAT_EQ(Ship(game)->x, 114.0f);
    EXPECT_EQ(Ship(game)->weaponLevel[0], 0);

    // Beyond the last level there is no file: the world keeps its map and runs on.
    game.Step(0.0f, Keys(false, false, true, false));
    // The two skips go from 3 to 4 and then to 5. SetUp wrote no level 5, yet the number still
    // counts up.
    game.Step(0.0f, Keys(false, false, true, false));
    EXPECT_EQ(game.levelNumber, 5);
    ASSERT_NE(Ship(game), nullptr);
    game.Step(0.5f, kNoKeys);
    game.Exit();
}

TEST_F(PlayState, ExitStopsTheMusicAndTheEvents) {
    {
        CGSGame game;
        game.Init();
        game.Exit();
        EXPECT_EQ(host.music.back(), "stop");
        Send(Vantor::GE_SCORE, 10);
        EXPECT_EQ(game.score, 0u);
    }
    // A state destroyed without Exit leaves no handler behind either.
    {
        CGSGame game;
        game.Init();
    }
    // Nothing is left to compare here: a handler that stayed registered would be called on a
    // destroyed game.
    Send(Vantor::GE_SCORE, 10);
}

TEST_F(PlayState, CloneCopiesTheGameButNotTheHandler) {
    CGSGame game;
    game.Init();
    Send(Vantor::GE_SCORE, 8);
    Send(Vantor::GE_SPEED_UP);
    auto* copy = dynamic_cast<CGSGame*>(game.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "GSGame");
    EXPECT_EQ(copy->score, 8u);
    EXPECT_EQ(copy->upgrades.speedLevel, 1);
    // The copy points at the same ship instead of having one of its own.
    EXPECT_EQ(copy->level.player, game.level.player);
    // Only the original hears the event: its score goes from 8 to 9, the copy's stays at 8.
    Send(Vantor::GE_SCORE, 1);
    EXPECT_EQ(game.score, 9u);
    EXPECT_EQ(copy->score, 8u);
    delete copy; // shares the world's units without deleting them
    EXPECT_NE(Ship(game), nullptr);
    game.Exit();
}

TEST_F(PlayState, HudBarsShowTheShipsLevels) {
    CGSGame game;
    game.Init();
    CPlayer* ship = Ship(game);
    ship->weapon = 1;
    ship->weaponLevel[1] = 2;
    ship->SpeedUp();

    Nuvo::Graphic::MemoryPage page(160, 100, 16);
    game.Render(page);
    // A 16-bit page cannot hold the full 32-bit colours, so the expected ones go through the
    // page's own conversion before they are compared with pixels.
    const uint32_t white = page.MapColor(0xFFFFFFFF);
    const uint32_t grey = page.MapColor(0xFFC0C0C0);
    struct Case {
        int x;
        bool filled;
    };
    // Weapon bars at 91, 95, 99, 103; speed bars 52 pixels further right.
    const Case cases[] = {{91, true},  {95, true},  {99, true},   {103, false},
                          {143, true}, {147, true}, {151, false}, {155, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(page.GetPixel(c.x, 93), c.filled ? white : grey);
        EXPECT_EQ(page.GetPixel(c.x + 2, 98), c.filled ? white : grey);
        // Bars are three pixels wide and start four apart, so x + 3 is the gap beside the bar. An
        // empty bar must show the same background in its middle as that gap.
        EXPECT_EQ(page.GetPixel(c.x + 1, 95), c.filled ? white : page.GetPixel(c.x + 3, 95)); // hollow
    }
    game.Exit();
}

TEST_F(PlayState, TestPlayRunsTheLevelInMemoryFromItsStartAndReturns) {
    // The editor's level: level 1's file with a wall painted at (0, 1) and an enemy, not saved.
    CLevel edited;
    ASSERT_TRUE(edited.LoadLevelFile((dir / "data" / "level1.dat").string()));
    // The file on disk lacks this tile, so finding the 9 in the running game proves the level came
    // from memory.
    edited.SetTile(0, 1, 9);
    CUnit* enemy = CreateUnit(CUnit::TYPE_ENEMY);
    enemy->startX = 150;
    enemy->x = 160;
    enemy->y = 30;
    edited.pendingUnits.push_back(enemy);
    // Level number 3, start at 120 and the state to return to. The number differs from the file's
    // 1, so the check on levelNumber shows that it comes from the request.
    Vantor::StartTestPlay(edited, 3, 120, "GSEdit");
    EXPECT_EQ(changes.Take(), std::vector<std::string>{"GSGame"});

    CGSGame game;
    game.Init();
    ASSERT_NE(game.TestPlay(), nullptr);
    EXPECT_EQ(game.levelNumber, 3);
    EXPECT_EQ(game.level.GetTile(0, 1), 9);
    EXPECT_FLOAT_EQ(game.level.scrollX, 120.0f);
    ASSERT_NE(Ship(game), nullptr);
    EXPECT_FLOAT_EQ(Ship(game)->x, 134.0f);
    // The save spot at 100 lies behind the start and is left out; the enemy waits.
    ASSERT_EQ(game.level.pendingUnits.size(), 1u);
    EXPECT_EQ(game.level.pendingUnits.front()->type, CUnit::TYPE_ENEMY);

    // A checkpoint reached in the test does not move the restart: a lost ship comes back at 120
    // with the level as edited, not as its file holds it.
    Send(Vantor::GE_WEAPON_UP, 0);
    Send(Vantor::GE_CHECKPOINT, 160);
    EXPECT_EQ(game.checkpointX, 120);
    Send(Vantor::GE_PLAYER_DIED);
    game.Step(0.1f, kNoKeys);
    game.Step(0.1f, Keys(false, false, false, true));
    EXPECT_FALSE(game.playerDead);
    EXPECT_FLOAT_EQ(game.level.scrollX, 120.0f);
    EXPECT_EQ(game.level.GetTile(0, 1), 9);
    // The upgrade collected during the test is lost as well, since the checkpoint at 160 saved
    // nothing the restart uses.
    EXPECT_EQ(Ship(game)->weaponLevel[0], 0);

    // Escape returns to the editor instead of the menu; a second test needs a new request.
    game.Step(0.1f, Keys(false, true, false, false));
    EXPECT_EQ(changes.Take(), std::vector<std::string>{"GSEdit"});
    game.Exit();
    // The first game has used up the request, so this one starts as a normal game.
    CGSGame next;
    next.Init();
    EXPECT_EQ(next.TestPlay(), nullptr);
    next.Exit();
}
