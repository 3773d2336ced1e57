#pragma once
// The level search: plays one level headless and deterministically, in the game's own loop, and
// looks for a run that finishes it without the cheat keys (Shift, N).
//
// Every few passes (a chunk) the ship's next move is chosen: each of the nine moves (fire always
// held) is tried in a forked copy of the game that plays it for the chunk and then holds still for
// a short look-ahead; the move that survives longest and scores best wins. Forking copies the
// whole game state, so a try costs only the passes it plays.
//
// Every segment (a few seconds) the committed run forks again and keeps the fork's parent as a
// snapshot. When every move of a chunk dies, the segment fails and the snapshot plays it again
// with other choices; when a snapshot's tries all fail, it steps back one segment further, up to
// a limit, and beyond that the ship is allowed to die there (and respawns with Space). The run
// that reaches the level's end writes the demo; the snapshots above it end with it.

#include "game/Automation.h"

#include <string>

namespace LevelBot {

struct Settings {
    int level = 1;               // the level played (the game starts there, fresh)
    int chunkPasses = 20;        // passes between decisions
    int lookaheadPasses = 80;    // passes a tried move is played (its chunk, then holding still)
    int segmentPasses = 300;     // passes between snapshots
    int triesPerSegment = 3;     // attempts of a segment before stepping back
    int maxStepsBack = 2;        // segments to step back before a death is accepted
    double budgetSeconds = 1100; // after this, deaths are accepted at once
    bool verbose = false;
};

// Results the finishing run reports (filled in the process that found it).
struct Outcome {
    bool finished = false;
    int deaths = 0;
    long passes = 0;      // loop passes of the whole run (0.01 s each)
    long gamePasses = 0;  // passes from the start of play to the level's end
    std::string deathsAt; // "x=123 x=456 ..." scroll positions of the deaths
};

// Whether this process is a forked trial of a move (whose frames need not be drawn).
bool IsTrial();

// Drives the game; set as the application's script. Returns in the process whose run finished
// (or failed for good); every other process of the search ends inside it.
class Driver : public Vantor::ScriptRunner {
  public:
    explicit Driver(const Settings& settings);
    void OnPass(CVantor& app) override;

    const Outcome& Result() const { return outcome; }
    // The winning process reports success to the snapshots above it (they then end).
    void ReportFinished();

  private:
    Settings settings;
    Outcome outcome;
};

} // namespace LevelBot
