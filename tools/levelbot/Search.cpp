#include "tools/levelbot/Search.h"

#include "game/EShot.h"
#include "game/GSGame.h"
#include "game/GameData.h"
#include "game/GameEvent.h"
#include "game/Unit.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "platform/InputJournal.h"
#include "platform/headless/HeadlessInput.h"
#include "game/Trace.h"
#include "tools/levelbot/Report.h"
#include "tools/levelbot/Snapshot.h"
#include "platform/Clock.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <csignal>
#include <deque>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>

namespace LevelBot {

namespace {

using Clock = std::chrono::steady_clock;

float ScrollXOf(const CGSGame& game) {
    return game.level.scrollX;
}

// The nine moves: none, then the eight directions (bit 0 up, 1 down, 2 left, 3 right).
constexpr int kMoves[9] = {0, 1, 2, 4, 8, 1 | 4, 1 | 8, 2 | 4, 2 | 8};

// What a forked copy tells the process that forked it.
struct Message {
    enum Type : int32_t { Probe = 1, Finished = 2, Failed = 3, Stopped = 4 };
    int32_t type = Failed;
    int32_t hops = 0; // Failed: snapshots the failure has already passed up through
    int32_t died = 0; // Probe: the ship died
    int32_t levelDone = 0;
    int64_t survived = 0;  // Probe: passes played before the death (or all of them)
    int64_t reach = 0;     // Failed: the pass the run got to
    double scoreGain = 0;  // Probe
    double bossDamage = 0; // Probe: hit points the bosses lost, reflected bolts counted as hits
    double x = 0, y = 0;   // Probe: where the ship ended, relative to the view
};

// Where a try played in memory leaves its result.
struct MemoryTry {
    Message result;
    bool done = false;
};

// The state of this process's run (copied by every fork).
struct Run {
    // Committed: the run that is kept. Probe: a forked try. Shadow: a helper that plays the
    // committed run alongside it (the same moves, so the same state) and takes a share of the
    // tries of each choice.
    enum Role { Committed, Probe, Shadow } role = Committed;
    Settings settings;
    Clock::time_point started;
    int parentFd = -1; // where this run reports to its snapshot (-1: the first process)
    bool allowDeath = false;
    // The first process found no way on, not even with a death: it plays on taking every death,
    // so that the run so far (its demo) shows how far the level goes, and ends for this reason.
    bool lastStand = false;
    std::string lastStandWhy;
    std::mt19937 rng;
    int attempt = 0;

    long pass = 0;
    long gameStart = -1;
    long segmentEnd = 0;
    long nextDecision = 0;
    int move = 0;
    int releaseKey = -1;

    // From the game's events.
    uint32_t score = 0;
    int deaths = 0;
    bool died = false;
    bool levelDone = false;
    long levelDonePass = -1;
    bool closed = false;
    std::string deathsAt;
    int lastDeathX = -1000;
    int shipX = 0, shipY = 0; // where the ship was last seen, in map pixels
    int sameSpotDeaths = 0;

    // Probe.
    int probeFd = -1;
    long probeChunkEnd = 0;
    long probeEnd = 0;
    long probeStart = 0;
    uint32_t probeScore = 0;
    double probeBoss = 0;
    bool probeHold = false; // the move is held through the whole look-ahead
    MemoryTry* memoryTry = nullptr; // a try played in memory (else a forked one)

    // Committed: the helpers (shadows) sharing the tries; started at a choice, stopped at the
    // next snapshot (whose copies start their own).
    struct Helper {
        pid_t pid = -1;
        int toFd = -1;   // commands
        int fromFd = -1; // results of its tries
    };
    Helper helpers[8];
    int helperCount = 0;
    // Shadow: which tries it takes (every `workers`-th move from `worker`), and its pipes.
    int worker = 0;
    int workers = 1;
    int commandFd = -1;
    int resultFd = -1;
};

// What the committed run tells its helpers after each round of tries: the move chosen (0-8), or
// another round (the held moves).
constexpr int32_t kNextRound = -1;

Run g_run;

// What every process of the search shares (one page mapped before the first fork): the furthest
// scroll position reached, when progress was last printed, the hard spots met.
struct Shared {
    int reach = 0;
    double lastReport = 0;
    long tries = 0;
    long tryFaults = 0; // page faults of the tries (each copies the pages it writes)
    int spotCount = 0;
    HardSpot spots[64];
};
Shared* g_shared = nullptr;

PassRunner* g_runner = nullptr;

void AddHardSpot(int x, int y, bool death) {
    if (g_shared == nullptr) return;
    HardSpot spot;
    spot.x = x;
    spot.y = y;
    spot.death = death;
    // Spots close to one already noted add nothing for the map.
    for (int i = 0; i < g_shared->spotCount; ++i) {
        const HardSpot& o = g_shared->spots[i];
        if (o.death == death && std::abs(o.x - spot.x) < 8 && std::abs(o.y - spot.y) < 8) return;
    }
    if (g_shared->spotCount < static_cast<int>(std::size(g_shared->spots))) g_shared->spots[g_shared->spotCount++] = spot;
}

void OnGameEvent(void*, const Vantor::tGameEvent* event) {
    if (event == nullptr) return;
    switch (event->type) {
    case Vantor::GE_SCORE:
        g_run.score += static_cast<uint32_t>(event->p1);
        break;
    case Vantor::GE_PLAYER_DIED:
        g_run.died = true;
        g_run.deaths += 1;
        break;
    case Vantor::GE_LEVEL_DONE:
        if (!g_run.levelDone) {
            g_run.levelDone = true;
            g_run.levelDonePass = g_run.pass;
        }
        break;
    default:
        break;
    }
}

void Send(int fd, const Message& m) {
    if (fd < 0) return;
    const char* p = reinterpret_cast<const char*>(&m);
    size_t left = sizeof m;
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Reads one whole message; false when the writer ended before it.
bool ReadMessage(int fd, Message& m) {
    char* p = reinterpret_cast<char*>(&m);
    size_t got = 0;
    while (got < sizeof m) {
        const ssize_t n = read(fd, p + got, sizeof m - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Blocks until the forked copy reports; a copy that ended without a word counts as failed.
Message Receive(int fd, pid_t pid) {
    Message m;
    const bool got = ReadMessage(fd, m);
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got) {
        m = Message();
        m.type = Message::Failed;
        m.reach = g_run.pass;
    }
    return m;
}

// Forks; true in the copy (which then reports on the returned pipe), false in the caller, which
// gets the copy's pid and the pipe's reading end.
bool Fork(pid_t& pid, int& readFd, int& writeFd) {
    int fds[2];
    std::fflush(stdout);
    std::fflush(stderr);
    if (pipe(fds) != 0) {
        std::perror("levelbot: pipe");
        _exit(2);
    }
    pid = fork();
    if (pid < 0) {
        std::perror("levelbot: fork");
        _exit(2);
    }
    if (pid == 0) {
        // A copy never outlives the process it reports to (an interrupted search ends whole).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        writeFd = fds[1];
        return true;
    }
    close(fds[1]);
    readFd = fds[0];
    return false;
}

double Seconds() {
    return std::chrono::duration<double>(Clock::now() - g_run.started).count();
}

// Past half the budget deaths are accepted at once; at its end the search stops.
bool OverBudget() {
    return Seconds() > g_run.settings.budgetSeconds / 2;
}

bool BudgetSpent() {
    return Seconds() > g_run.settings.budgetSeconds;
}

void ReportProgress(const CGSGame& game, bool force) {
    if (g_shared == nullptr) return;
    const int scroll = static_cast<int>(ScrollXOf(game));
    g_shared->reach = std::max(g_shared->reach, scroll);
    const double now = Seconds();
    if (!force && now - g_shared->lastReport < 0.5) return;
    g_shared->lastReport = now;
    PrintProgress(g_run.settings, scroll, g_shared->reach, g_run.deaths, now);
}

// Keys change only when they should: setting a held key again would send a repeat message.
void PressKey(int code, bool down) {
    if (platform::headless::IsKeyDown(static_cast<uint32_t>(code)) != down)
        platform::headless::SetKey(static_cast<uint32_t>(code), down);
}

void Tap(int code) {
    PressKey(code, true);
    g_run.releaseKey = code;
}

void ApplyMove(int move) {
    PressKey(Strata::KEY_UP, (move & 1) != 0);
    PressKey(Strata::KEY_DOWN, (move & 2) != 0);
    PressKey(Strata::KEY_LEFT, (move & 4) != 0);
    PressKey(Strata::KEY_RIGHT, (move & 8) != 0);
}


// The eye's bolts can only be beaten back at it (shot while they come).
bool IsBolt(const CUnit* u) {
    return u->type == CUnit::TYPE_ESHOT && u->sprite >= 71 && u->sprite <= 73;
}

// How much fight the bosses have left: their hit points, less one for each bolt on its way back.
double BossStrength(const CGSGame& game) {
    double strength = 0;
    for (const CUnit* u : game.level.units) {
        if (u == nullptr || u->remove) continue;
        if (u->flags & CUnit::Boss) strength += u->hp;
        if (IsBolt(u))
            if (const auto* bolt = dynamic_cast<const CEShot*>(u); bolt != nullptr && bolt->dirX > 0)
                strength -= 1;
    }
    return strength;
}

// This run cannot go on without a death: tell the snapshot and end.
[[noreturn]] void FailHere(int hops) {
    if (g_run.role == Run::Shadow) _exit(0);
    Message m;
    m.type = Message::Failed;
    m.hops = hops;
    m.reach = g_run.pass;
    Send(g_run.parentFd, m);
    _exit(0);
}

// Turns this run into the try of a move: the move for a chunk, then holding still. A forked copy
// reports on writeFd; a try in memory (writeFd -1) into g_run.memoryTry.
void BecomeProbe(int move, bool hold, int writeFd, const CGSGame& game) {
    if (writeFd >= 0 && g_run.parentFd >= 0) close(g_run.parentFd);
    g_run.parentFd = -1;
    g_run.role = Run::Probe;
    g_run.probeFd = writeFd;
    g_run.move = kMoves[move];
    g_run.probeStart = g_run.pass;
    g_run.probeChunkEnd = g_run.pass + g_run.settings.chunkPasses;
    g_run.probeEnd = g_run.pass + g_run.settings.lookaheadPasses;
    g_run.probeScore = g_run.score;
    g_run.probeBoss = BossStrength(game);
    g_run.probeHold = hold;
    g_run.died = false;
    // A try's trace is never read.
    Vantor::Trace::Capture(nullptr);
}

void ProbePass(CVantor& app);

// Whether the tries of a choice run on in-memory copies.
bool TriesInMemory() {
    return g_runner != nullptr && !g_run.settings.forkTries && Snapshot::Available();
}

void StopHelpers() {
    for (int i = 0; i < g_run.helperCount; ++i) {
        Run::Helper& h = g_run.helpers[i];
        close(h.toFd);
        close(h.fromFd);
        kill(h.pid, SIGKILL);
        int status = 0;
        waitpid(h.pid, &status, 0);
    }
    g_run.helperCount = 0;
}

// Forks the helpers of the committed run (jobs - 1 of them). In a helper, returns with the role
// Shadow.
void StartHelpers() {
    const int count = std::clamp(g_run.settings.jobs, 1, 9) - 1;
    std::fflush(stdout);
    std::fflush(stderr);
    for (int w = 1; w <= count && w <= static_cast<int>(std::size(g_run.helpers)); ++w) {
        int commands[2], results[2];
        if (pipe(commands) != 0) return;
        if (pipe(results) != 0) {
            close(commands[0]);
            close(commands[1]);
            return;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            for (int fd : {commands[0], commands[1], results[0], results[1]})
                close(fd);
            return;
        }
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (int i = 0; i < g_run.helperCount; ++i) {
                close(g_run.helpers[i].toFd);
                close(g_run.helpers[i].fromFd);
            }
            g_run.helperCount = 0;
            if (g_run.parentFd >= 0) close(g_run.parentFd);
            g_run.parentFd = -1;
            close(commands[1]);
            close(results[0]);
            g_run.role = Run::Shadow;
            g_run.worker = w;
            g_run.workers = count + 1;
            g_run.commandFd = commands[0];
            g_run.resultFd = results[1];
            Vantor::Trace::Capture(nullptr);
            return;
        }
        close(commands[0]);
        close(results[1]);
        Run::Helper& h = g_run.helpers[g_run.helperCount++];
        h.pid = pid;
        h.toFd = commands[1];
        h.fromFd = results[0];
    }
}

// Tells every helper what comes next; a helper that cannot be told is stopped with the others.
void TellHelpers(int32_t command) {
    for (int i = 0; i < g_run.helperCount; ++i) {
        if (write(g_run.helpers[i].toFd, &command, sizeof command) != static_cast<ssize_t>(sizeof command)) {
            StopHelpers();
            return;
        }
    }
}

// Tries the nine moves, each in a forked copy, up to `jobs` at once, and reads their results in
// the order of the moves. False in a forked copy (which is now the try of its move).
bool ProbeAllForked(bool hold, const CGSGame& game, Message (&results)[9]) {
    struct Running {
        pid_t pid;
        int fd;
    };
    std::deque<Running> running;
    const size_t jobs = static_cast<size_t>(std::max(1, g_run.settings.jobs));
    int launched = 0;
    for (int received = 0; received < 9; ++received) {
        while (launched < 9 && running.size() < jobs) {
            pid_t pid;
            int readFd = -1, writeFd = -1;
            if (Fork(pid, readFd, writeFd)) {
                for (const Running& r : running)
                    close(r.fd);
                BecomeProbe(launched, hold, writeFd, game);
                return false;
            }
            running.push_back({pid, readFd});
            ++launched;
            if (g_shared != nullptr) ++g_shared->tries;
        }
        const Running r = running.front();
        running.pop_front();
        results[received] = Receive(r.fd, r.pid);
    }
    return true;
}

// What a try reports: how long the ship lived, what it gained, where it ended.
Message ProbeResult(CVantor& app) {
    auto* game = dynamic_cast<CGSGame*>(app.TopState());
    Message m;
    m.type = Message::Probe;
    m.died = g_run.died ? 1 : 0;
    m.levelDone = g_run.levelDone ? 1 : 0;
    m.survived = g_run.pass - g_run.probeStart;
    m.scoreGain = static_cast<double>(g_run.score - g_run.probeScore);
    if (game != nullptr) m.bossDamage = g_run.probeBoss - BossStrength(*game);
    if (game != nullptr && game->level.player != nullptr) {
        m.x = game->level.player->x - ScrollXOf(*game);
        m.y = game->level.player->y;
    }
    return m;
}

void ProbePass(CVantor& app) {
    auto* game = dynamic_cast<CGSGame*>(app.TopState());
    const bool over = g_run.pass >= g_run.probeEnd;
    if (g_run.died || g_run.levelDone || over || game == nullptr) {
        const Message m = ProbeResult(app);
        if (g_run.memoryTry != nullptr) {
            g_run.memoryTry->result = m;
            g_run.memoryTry->done = true;
            return;
        }
        Send(g_run.probeFd, m);
        if (g_shared != nullptr && g_run.settings.verbose) {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            __atomic_fetch_add(&g_shared->tryFaults, usage.ru_minflt, __ATOMIC_RELAXED);
        }
        _exit(0);
    }
    if (g_run.pass == g_run.probeChunkEnd && !g_run.probeHold) g_run.move = 0;
    ApplyMove(g_run.move);
}

// Plays the try of a move on the game in this process from the saved copy of its state, then
// writes the copy back: the game is as it was, only the result is kept (on the stack).
Message TryInMemory(CVantor& app, int move, bool hold, const CGSGame& game) {
    MemoryTry outcome;
    BecomeProbe(move, hold, -1, game);
    g_run.memoryTry = &outcome;
    // This pass goes on with the try's keys, as a forked try goes on with it, then whole passes.
    ProbePass(app);
    bool more = outcome.done || g_runner->ContinuePass();
    for (long left = g_run.settings.lookaheadPasses + 100; !outcome.done && more && left > 0; --left)
        more = g_runner->NextPass();
    if (!outcome.done) outcome.result = ProbeResult(app); // the loop ended (the window closed)
    const Message m = outcome.result;
    Snapshot::Restore();
    if (g_shared != nullptr) __atomic_fetch_add(&g_shared->tries, 1, __ATOMIC_RELAXED);
    return m;
}

// Tries the nine moves on in-memory copies: this process takes every n-th move from the first,
// its helpers the others, and their results are read in the order of the moves. False when no
// copy could be saved (the caller forks instead).
bool ProbeAllInMemory(CVantor& app, bool hold, const CGSGame& game, Message (&results)[9]) {
    if (!Snapshot::Save()) return false;
    const int workers = 1 + g_run.helperCount;
    for (int move = 0; move < 9; move += workers)
        results[move] = TryInMemory(app, move, hold, game);
    bool missing[9] = {};
    bool lost = false;
    for (int i = 0; i < g_run.helperCount; ++i) {
        for (int move = i + 1; move < 9; move += workers) {
            if (!ReadMessage(g_run.helpers[i].fromFd, results[move])) {
                missing[move] = true;
                lost = true;
            }
        }
    }
    if (!lost) return true;
    // A helper ended without its word: its tries are played here, and the helpers stop (after
    // the last try, whose write-back would bring them back).
    for (int move = 0; move < 9; ++move)
        if (missing[move]) results[move] = TryInMemory(app, move, hold, game);
    StopHelpers();
    return true;
}

// A helper's part of a choice: its share of the tries of each round, reported in move order, then
// the committed run's word: the move chosen, another round, or nothing (the run ended there).
void ShadowDecide(CVantor& app, const CGSGame& game) {
    for (int hold = 0; hold < 2; ++hold) {
        if (!Snapshot::Save()) _exit(0);
        for (int move = g_run.worker; move < 9; move += g_run.workers) {
            const Message m = TryInMemory(app, move, hold != 0, game);
            Send(g_run.resultFd, m);
        }
        int32_t command = 0;
        if (read(g_run.commandFd, &command, sizeof command) != static_cast<ssize_t>(sizeof command)) _exit(0);
        if (command >= 0 && command < 9) {
            g_run.move = kMoves[command];
            return;
        }
        if (command != kNextRound) _exit(0);
    }
    _exit(0);
}

// False in a forked copy (which is now the try of its move).
bool ProbeAll(CVantor& app, bool hold, const CGSGame& game, Message (&results)[9]) {
    if (TriesInMemory() && ProbeAllInMemory(app, hold, game, results)) return true;
    return ProbeAllForked(hold, game, results);
}

// Where the ship wants to be, relative to the view: in line with the nearest enemy that can be
// hit ahead of it, or at a pickup on the screen, else calmly in the middle.
struct Goal {
    double x = 40, y = 45;
    double weightX = 0.2, weightY = 0.3;
};

Goal FindGoal(const CGSGame& game) {
    Goal goal;
    const CUnit* ship = game.level.player;
    if (ship == nullptr) return goal;
    const double scroll = ScrollXOf(game);
    const double shipX = ship->x - scroll, shipY = ship->y;
    double bestEnemy = 1e9, bestExtra = 1e9;
    for (const CUnit* u : game.level.units) {
        if (u == nullptr || u->remove) continue;
        const double ux = u->x - scroll + (u->hitBox.left + u->hitBox.right) / 2.0;
        const double uy = u->y + (u->hitBox.top + u->hitBox.bottom) / 2.0;
        if (ux < 0 || ux > 160 || uy < 0 || uy > 92) continue;
        if (u->type == CUnit::TYPE_EXTRA) {
            const double d = std::fabs(ux - shipX) + std::fabs(uy - shipY);
            if (d < bestExtra) {
                bestExtra = d;
                goal.x = std::clamp(ux - 6, 14.0, 140.0);
                goal.y = std::clamp(uy - 4, 6.0, 84.0);
                goal.weightX = goal.weightY = 0.6;
            }
            continue;
        }
        if (bestExtra < 1e9) continue;
        if (IsBolt(u)) {
            const auto* bolt = dynamic_cast<const CEShot*>(u);
            if (bolt != nullptr && bolt->dirX < 0 && ux > shipX + 10) {
                // In line with it, so the shots beat it back.
                goal.y = std::clamp(uy - 6, 6.0, 84.0);
                goal.weightY = 1.5;
                bestEnemy = -1;
            }
            continue;
        }
        if (bestEnemy < 0) continue;
        const bool enemy = u->type >= CUnit::TYPE_ENEMY && u->type != CUnit::TYPE_EXPLOSION &&
                           u->type != CUnit::TYPE_SAVESPOT && u->type != CUnit::TYPE_EWORM;
        if (!enemy || u->invulnerable || u->noCollide || ux < shipX + 16) continue;
        const double d = std::fabs(uy - shipY) + 0.3 * (ux - shipX);
        if (d < bestEnemy) {
            bestEnemy = d;
            goal.y = std::clamp(uy - 4, 6.0, 84.0);
            goal.weightY = 0.8;
        }
    }
    return goal;
}

// The value of a tried move: surviving first, then points, then the goal's place on the screen.
double Value(const Message& m, int move, const Goal& goal) {
    if (m.levelDone) return 1e9;
    if (m.died) return static_cast<double>(m.survived);
    std::uniform_real_distribution<double> noise(0.0, 1.0);
    double v = 1e6 + m.scoreGain * 20.0 + m.bossDamage * 200.0;
    v -= std::fabs(m.y - goal.y) * goal.weightY;
    v -= std::fabs(m.x - goal.x) * goal.weightX;
    if (kMoves[move] == g_run.move) v += 1.0;
    if (g_run.attempt > 0) v += noise(g_run.rng) * 12.0 * g_run.attempt;
    return v;
}

// False in a forked copy that tries a move.
bool Decide(CVantor& app, CGSGame& game) {
    if (g_run.role == Run::Committed && g_run.helperCount == 0 && g_run.settings.jobs > 1 && TriesInMemory())
        StartHelpers();
    if (g_run.role == Run::Shadow) {
        ShadowDecide(app, game);
        return true;
    }
    double best = -1;
    int bestMove = 0;
    bool anySurvives = false;
    const Goal goal = FindGoal(game);
    // First each move for a chunk and then holding still; when all of them die (aimed fire finds
    // a ship that stands), each move held through the look-ahead.
    for (int hold = 0; hold < 2 && !anySurvives; ++hold) {
        Message results[9];
        if (!ProbeAll(app, hold != 0, game, results)) return false;
        for (int move = 0; move < 9; ++move) {
            const Message& m = results[move];
            const double v = Value(m, move, goal);
            if (!m.died) anySurvives = true;
            if (v > best) {
                best = v;
                bestMove = move;
            }
        }
        if (!anySurvives && hold == 0) TellHelpers(kNextRound);
    }
    if (!anySurvives && !g_run.allowDeath) {
        AddHardSpot(g_run.shipX, g_run.shipY, false);
        FailHere(0);
    }
    g_run.move = kMoves[bestMove];
    TellHelpers(bestMove);
    return true;
}

// A snapshot: plays the next segment in forked copies until one gets through; steps back (ends,
// reporting the failure) or accepts a death when none does. Returns true in the copy that plays
// on, false in the first process when its run cannot get on even with a death (the search ends).
bool Segment(CGSGame& game) {
    // The helpers follow this process; the copies forked below start their own.
    StopHelpers();
    const Settings& s = g_run.settings;
    g_run.segmentEnd = g_run.pass + s.segmentPasses;
    if (OverBudget() || g_run.lastStand) {
        g_run.allowDeath = true;
        return true;
    }
    int maxHops = 0;
    int64_t bestReach = -1;
    int bestAttempt = 0;
    auto tryOnce = [&](int attempt, bool allowDeath) -> Message {
        pid_t pid;
        int readFd = -1, writeFd = -1;
        if (Fork(pid, readFd, writeFd)) {
            if (g_run.parentFd >= 0) close(g_run.parentFd);
            g_run.parentFd = writeFd;
            g_run.attempt = attempt;
            g_run.allowDeath = allowDeath;
            g_run.rng.seed(static_cast<uint32_t>(g_run.pass * 31 + attempt * 7919));
            Message none;
            none.type = 0;
            return none;
        }
        return Receive(readFd, pid);
    };
    for (int attempt = 0; attempt < s.triesPerSegment; ++attempt) {
        const Message m = tryOnce(attempt, false);
        if (m.type == 0) return true;
        if (m.type == Message::Finished || m.type == Message::Stopped) {
            if (g_run.parentFd < 0) _exit(m.type == Message::Finished ? 0 : 1);
            Send(g_run.parentFd, m);
            _exit(0);
        }
        maxHops = std::max(maxHops, static_cast<int>(m.hops));
        if (m.reach > bestReach) {
            bestReach = m.reach;
            bestAttempt = attempt;
        }
        if (OverBudget()) break;
    }
    if (maxHops < s.maxStepsBack && g_run.parentFd >= 0 && !OverBudget()) {
        if (s.verbose)
            std::fprintf(stderr, "levelbot: stepping back from pass %ld (view at x=%d)\n", g_run.pass,
                         static_cast<int>(ScrollXOf(game)));
        FailHere(maxHops + 1);
    }
    if (s.verbose)
        std::fprintf(stderr, "levelbot: no way past pass %ld (view at x=%d) without a death; accepting one\n",
                     static_cast<long>(bestReach), static_cast<int>(ScrollXOf(game)));
    const Message m = tryOnce(bestAttempt, true);
    if (m.type == 0) return true;
    // Even with a death the run did not get on: the snapshots above try again from earlier, each
    // accepting a death at once; the first process has nothing earlier to try and gives up.
    if (m.type == Message::Failed && g_run.parentFd < 0) return false;
    Message up = m;
    if (up.type == Message::Failed) up.hops = INT_MAX / 2;
    if (g_run.parentFd < 0) _exit(up.type == Message::Finished ? 0 : 1);
    Send(g_run.parentFd, up);
    _exit(0);
}

} // namespace

bool IsTrial() {
    return g_run.role == Run::Probe;
}

double Elapsed() {
    return Seconds();
}

Driver::Driver(const Settings& s) : Vantor::ScriptRunner({}, false), settings(s) {
    g_run = Run();
    g_run.settings = s;
    g_run.started = Clock::now();
    void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    g_shared = page == MAP_FAILED ? nullptr : new (page) Shared();
    // A helper or try that ended is noticed by its pipe's end, not by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    GameData().events.AddHandler(nullptr, &OnGameEvent);
}

void Driver::SetPassRunner(PassRunner* runner) {
    g_runner = runner;
}

void Driver::ReportEnd() {
    Message m;
    m.type = outcome.finished ? Message::Finished : Message::Stopped;
    Send(g_run.parentFd, m);
}

// Ends the search in this process: the window closes as a user would close it, and the program
// reports this run (and writes it as a demo).
void Driver::End(CVantor& app, bool finished, const std::string& why) {
    if (g_run.role == Run::Shadow) _exit(0);
    StopHelpers();
    outcome.finished = finished;
    outcome.ended = true;
    outcome.why = !finished && g_run.lastStand ? g_run.lastStandWhy : why;
    outcome.deaths = g_run.deaths;
    outcome.passes = g_run.pass;
    outcome.gamePasses = (finished ? g_run.levelDonePass : g_run.pass) - std::max(0L, g_run.gameStart);
    outcome.deathsAt = g_run.deathsAt;
    if (g_shared != nullptr) {
        outcome.reach = g_shared->reach;
        outcome.tries = g_shared->tries;
        if (settings.verbose && g_shared->tries > 0)
            std::fprintf(stderr, "levelbot: %ld tries, %.0f page faults each (forked), copies of %zu KiB (in memory)\n",
                         g_shared->tries, static_cast<double>(g_shared->tryFaults) / static_cast<double>(g_shared->tries),
                         Snapshot::Bytes() / 1024);
        outcome.hardSpots.assign(g_shared->spots, g_shared->spots + g_shared->spotCount);
    }
    ApplyMove(0);
    PressKey(Strata::KEY_RCONTROL, false);
    g_run.closed = true;
    platform::journal::PostInputMessage(app.GetWindowHandle(), platform::WM_CLOSE, 0, 0);
}

void Driver::OnPass(CVantor& app) {
    ++g_run.pass;
    // Music plays no part in the search, and the music module keeps memory of its own that the
    // in-memory copies of the game state would not cover: the search runs silent.
    if (g_run.pass == 1) app.SwitchMusic(nullptr);
    if (g_run.releaseKey >= 0) {
        PressKey(g_run.releaseKey, false);
        g_run.releaseKey = -1;
    }
    if (g_run.role == Run::Probe) {
        ProbePass(app);
        return;
    }
    auto* game = dynamic_cast<CGSGame*>(app.TopState());
    if (g_run.closed) return;
    if (g_run.levelDone) {
        // The level is done: one more pass, then the run ends.
        if (g_run.pass >= g_run.levelDonePass + 2) End(app, true, "");
        return;
    }
    if (game == nullptr) {
        if (g_run.gameStart >= 0) {
            End(app, false, "the game was lost (every life spent)");
            return;
        }
        // The menu: P starts the game.
        if (g_run.pass % 20 == 5) Tap(Strata::KEY_P);
        return;
    }
    if (g_run.gameStart < 0) {
        g_run.gameStart = g_run.pass;
        g_run.segmentEnd = g_run.pass;
        g_run.nextDecision = g_run.pass;
        // Progress from the start of play, so even a search quicker than the reports shows one.
        ReportProgress(*game, true);
    }
    if (game->level.player != nullptr) {
        g_run.shipX = static_cast<int>(game->level.player->x);
        g_run.shipY = static_cast<int>(game->level.player->y);
    }
    // A helper leaves the reports and the budget to the committed run, which ends it.
    if (g_run.role != Run::Shadow) ReportProgress(*game, false);
    if (g_run.role != Run::Shadow && BudgetSpent()) {
        End(app, false, "the time budget of " + std::to_string(static_cast<int>(settings.budgetSeconds)) +
                            " s was spent");
        return;
    }
    if (g_run.died) {
        g_run.died = false;
        if (!g_run.allowDeath) FailHere(0);
        const int x = static_cast<int>(ScrollXOf(*game));
        g_run.deathsAt += (g_run.deathsAt.empty() ? "x=" : " x=") + std::to_string(x);
        g_run.sameSpotDeaths = std::abs(x - g_run.lastDeathX) < 60 ? g_run.sameSpotDeaths + 1 : 1;
        g_run.lastDeathX = x;
        AddHardSpot(g_run.shipX, g_run.shipY, true);
        if (settings.verbose && g_run.role != Run::Shadow)
            std::fprintf(stderr, "levelbot: the ship died at pass %ld (view at x=%d)\n", g_run.pass, x);
        if (g_run.sameSpotDeaths >= settings.maxDeathsAtOneSpot) {
            End(app, false, "the ship died " + std::to_string(g_run.sameSpotDeaths) + " times at x=" +
                                std::to_string(x));
            return;
        }
    }
    if (game->playerDead) {
        ApplyMove(0);
        if (g_run.pass % 10 == 0) Tap(Strata::KEY_SPACE);
        return;
    }
    PressKey(Strata::KEY_RCONTROL, true);
    if (g_run.pass >= g_run.segmentEnd) {
        if (g_run.role == Run::Shadow) _exit(0); // the committed run stops its helpers here
        if (settings.verbose)
            std::fprintf(stderr, "levelbot: pass %ld, view at x=%d, score %u\n", g_run.pass,
                         static_cast<int>(ScrollXOf(*game)), g_run.score);
        if (!Segment(*game)) {
            g_run.lastStand = true;
            g_run.allowDeath = true;
            g_run.lastStandWhy =
                "no way past x=" + std::to_string(static_cast<int>(ScrollXOf(*game))) + ", not even with a death";
            if (settings.verbose)
                std::fprintf(stderr, "levelbot: %s; the run so far goes on taking every death\n",
                             g_run.lastStandWhy.c_str());
        }
    }
    if (g_run.pass >= g_run.nextDecision) {
        g_run.nextDecision = g_run.pass + settings.chunkPasses;
        if (!Decide(app, *game)) {
            ProbePass(app);
            return;
        }
    }
    ApplyMove(g_run.move);
}

} // namespace LevelBot
