#pragma once
// The level search: plays one level headless and deterministically, in the game's own loop, and
// looks for a run that finishes it without the cheat keys (Shift, N).
//
// Every few passes (a chunk) the ship's next move is chosen: each of the nine moves (fire always
// held) is tried: played for the chunk, then holding still for a short look-ahead; the move that
// survives longest and scores best wins. A try runs on an in-memory copy of the game state
// (Snapshot.h: saved once per decision, written back after each try), so it costs only the passes
// it plays; with `jobs` above one, the tries are shared out to that many processes (one fork per
// decision for each helper). Where no copy can be made (a sanitizer build), or with `forkTries`,
// each try runs in a forked copy of the process instead, up to `jobs` at once. Results are read
// in the order of the moves, so the same level gives the same run with any number of jobs and
// either way of trying.
//
// Every segment (a few seconds) the committed run forks again and keeps the fork's parent as a
// snapshot. When every move of a chunk dies, the segment fails and the snapshot plays it again
// with other choices; when a snapshot's tries all fail, it steps back one segment further, up to
// a limit, and beyond that the ship is allowed to die there (and respawns with Space). The run
// that reaches the level's end writes the demo; the snapshots above it end with it. A run that
// spends the time budget, loses the game or dies at one spot again and again ends the search as
// not finished.

#include "game/Automation.h"

#include <string>
#include <vector>

namespace LevelBot {

struct Settings {
    int level = 1;               // the level played (the game starts there, fresh)
    int chunkPasses = 20;        // passes between decisions
    int lookaheadPasses = 80;    // passes a tried move is played (its chunk, then holding still)
    int segmentPasses = 300;     // passes between snapshots
    int triesPerSegment = 3;     // attempts of a segment before stepping back
    int maxStepsBack = 2;        // segments to step back before a death is accepted
    int jobs = 1;                // processes sharing the tries of a move
    int maxDeathsAtOneSpot = 4;  // deaths in a row near one scroll position before giving up
    double budgetSeconds = 600;  // the search ends unfinished after this; past half of it, deaths
                                 // are accepted at once
    int levelWidth = 0;          // the map's width in pixels (for progress)
    bool verbose = false;
    bool json = false;           // progress and results as JSON lines
    bool forkTries = false;      // every try in a forked process (the search before copies in memory)
};

// Runs loop passes of the game for tries played in memory.
class PassRunner {
  public:
    virtual ~PassRunner() = default;
    // From inside the start of a pass: the rest of that pass, as the loop would go on with it.
    virtual bool ContinuePass() = 0;
    // One whole loop pass. False when the loop would end.
    virtual bool NextPass() = 0;
};

// A place where the search died or had to step back, in map pixels.
struct HardSpot {
    int x = 0, y = 0;
    bool death = false; // else a step back
};

// Results of the run that ended the search (filled in the process that ended it).
struct Outcome {
    bool finished = false;
    bool ended = false;   // finished, or ended as not finished
    std::string why;      // not finished: why the search stopped
    int deaths = 0;
    int reach = 0;        // the furthest scroll position any run of the search got to
    long passes = 0;      // loop passes of the whole run (0.01 s each)
    long gamePasses = 0;  // passes from the start of play to the level's end (or the stop)
    std::string deathsAt; // "x=123 x=456 ..." scroll positions of the deaths
    std::vector<HardSpot> hardSpots;
    long tries = 0;       // tried moves over the whole search
};

// Whether this process is a forked trial of a move (whose frames need not be drawn).
bool IsTrial();

// Seconds since the search started.
double Elapsed();

// Drives the game; set as the application's script. Returns in the process whose run finished
// (or ended the search unfinished); every other process of the search ends inside it.
class Driver : public Vantor::ScriptRunner {
  public:
    explicit Driver(const Settings& settings);
    void OnPass(CVantor& app) override;
    // Tries are played in memory through this runner (when copies can be made).
    void SetPassRunner(PassRunner* runner);

    const Outcome& Result() const { return outcome; }
    // The ending process tells the snapshots above it (they then end, the first one with exit
    // status 0 when the level was finished, 1 when not).
    void ReportEnd();

  private:
    void End(CVantor& app, bool finished, const std::string& why);
    Settings settings;
    Outcome outcome;
};

} // namespace LevelBot
