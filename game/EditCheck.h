#pragma once
// The editor's level check (F6): the level search (the levelbot program beside the game's own) is
// run on the level as it is edited, unsaved changes included, in a background process, so the
// editor never waits for it. The level is written to a private scratch folder the way saves are
// written; the search reports in JSON lines, which are read as they come: the progress while it
// runs, at its end whether the level can be finished (play time, deaths) or where the search gave
// up, and the hard spots (where the ship died or every try failed), which the editor marks on the
// map. The run it found is kept as a demo beside the level copy until the check is cleared.

#include "platform/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

class CLevel;

namespace Vantor {

class CEditCheck {
  public:
    // Seconds of searching: enough for a level of the usual size, short enough to wait for.
    static constexpr double kBudgetSeconds = 120.0;
    // The highest level number the search plays a level as (it names the music and the boss
    // rules); edited levels beyond it are checked as this one.
    static constexpr int kLastPlayedLevel = 4;

    enum class Phase { Idle, Running, Finished, NotFinished, Failed };

    struct tHardSpot {
        int x = 0; // map pixels
        int y = 0;
        bool death = false; // false: a place the search had to step back from
    };

    CEditCheck() = default;
    CEditCheck(const CEditCheck&) = delete;
    CEditCheck& operator=(const CEditCheck&) = delete;
    // A running search is stopped and the scratch folder removed.
    ~CEditCheck();

    // Starts checking `level` (its map and pending units) as level `number`; an earlier check is
    // stopped first. False when it cannot run here: the status says why.
    bool Start(const CLevel& level, int number);
    // Takes what the search printed since the last call; at its end, its result. Never waits.
    void Poll();
    // Stops a running search and forgets its result, marks and run (the level was changed).
    void Clear();

    Phase GetPhase() const { return phase; }
    bool Running() const { return phase == Phase::Running; }
    // The status line's text ("" when there is nothing to say).
    const std::string& Status() const { return status; }
    const std::vector<tHardSpot>& HardSpots() const { return hardSpots; }
    // The run the search found (or its run so far), as a demo: there when the search ended.
    bool HasRun() const;
    const std::string& RunPath() const { return demoPath; }
    // The level file the run was made with, and the level number it was played as.
    const std::string& LevelPath() const { return levelPath; }
    int PlayedAs() const { return playedAs; }
    // The search's process id while it runs (0 otherwise).
    int ProcessId() const { return process.Id(); }

    // Where the search program is looked for: beside the running program.
    static std::string SearchProgram();
    // Seconds of searching: kBudgetSeconds, or VANTOR_CHECK_BUDGET when set (tests).
    static double Budget();

  private:
    void TakeLine(const std::string& line);
    void Ended(int exitStatus);
    void Fail(const std::string& text);
    void RemoveScratch();

    platform::ChildProcess process;
    Phase phase = Phase::Idle;
    std::string status;
    std::string pending; // output not yet ended by a newline
    bool resultSeen = false;
    std::vector<tHardSpot> hardSpots;
    std::string scratch; // the private folder of this check
    std::string levelPath;
    std::string demoPath;
    int playedAs = 0;
};

} // namespace Vantor
