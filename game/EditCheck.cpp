/*
 * Runs the level search as a child process on a copy of the edited level and turns its JSON lines
 * into a phase, a status text and a list of hard spots. Start writes the copy into a new scratch
 * folder and launches the search; after that Poll has to be called repeatedly, as it alone reads
 * the output. Poll collects raw text in pending, cuts it at newlines and passes each line to
 * TakeLine, where a result line settles the phase. Clear and Fail both stop the process and delete
 * the scratch folder, and with it the recorded run.
 */
#include "game/EditCheck.h"

#include "framework/Debug.h"
#include "game/Level.h"
#include "platform/Files.h"
#include "platform/ScratchFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Vantor {

namespace {

// A search line longer than this is no line of the search's: it is dropped.
constexpr size_t kLongestLine = 1 << 20;
// Characters of the status line left of the level number.
constexpr size_t kStatusChars = 24;
// Hard spots marked at most (a search that failed everywhere would cover the map).
constexpr size_t kMostHardSpots = 500;

// The text after "key": in a flat JSON line, up to the next ',' or '}' (strings without
// their quotes); empty when the key is not there.
std::string Field(const std::string& line, const std::string& key, size_t from = 0, size_t to = std::string::npos) {
    // The quotes and colon are part of the search text, so a key does not match inside a longer
    // one; a space before the colon would not match either.
    const std::string tag = "\"" + key + "\":";
    const size_t at = line.find(tag, from);
    // A key found at or past `to` belongs to a later object on the line and counts as missing
    // here.
    if (at == std::string::npos || at >= to) return {};
    size_t begin = at + tag.size();
    if (begin < line.size() && line[begin] == '"') {
        const size_t end = line.find('"', begin + 1);
        return end == std::string::npos ? std::string() : line.substr(begin + 1, end - begin - 1);
    }
    const size_t end = line.find_first_of(",}]", begin);
    return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// A missing key reads as 0, the same as a stored 0; a fraction is cut off, as strtol stops at the
// point.
long Number(const std::string& line, const std::string& key, size_t from = 0, size_t to = std::string::npos) {
    const std::string text = Field(line, key, from, to);
    return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

} // namespace

CEditCheck::~CEditCheck() {
    Clear();
}

std::string CEditCheck::SearchProgram() {
    const std::string self = platform::ExecutablePath();
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos) return {};
    return self.substr(0, slash + 1) + "levelbot";
}

double CEditCheck::Budget() {
    const char* text = std::getenv("VANTOR_CHECK_BUDGET");
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    // An unset or unreadable variable gives 0.0, which fails the range test like any value outside
    // 1 to 3600, so the default applies.
    return seconds >= 1.0 && seconds <= 3600.0 ? seconds : kBudgetSeconds;
}

bool CEditCheck::HasRun() const {
    return (phase == Phase::Finished || phase == Phase::NotFinished) && platform::FileExists(demoPath);
}

// The paths are emptied along with the folder, so HasRun and RunPath cannot point to a file that
// is gone.
void CEditCheck::RemoveScratch() {
    if (!scratch.empty()) platform::RemoveScratchFolder(scratch);
    scratch.clear();
    levelPath.clear();
    demoPath.clear();
}

// The process is stopped before its folder is removed, because the search has its output and
// temporary files there.
void CEditCheck::Clear() {
    process.Stop();
    RemoveScratch();
    phase = Phase::Idle;
    status.clear();
    pending.clear();
    resultSeen = false;
    hardSpots.clear();
    playedAs = 0;
}

void CEditCheck::Fail(const std::string& text) {
    process.Stop();
    RemoveScratch();
    phase = Phase::Failed;
    status = text;
}

bool CEditCheck::Start(const CLevel& level, int number) {
    Clear();
    if (!platform::ChildProcessesAvailable()) {
        Fail("NO CHECK ON THIS SYSTEM");
        return false;
    }
    const std::string program = SearchProgram();
    if (program.empty() || !platform::FileExists(program)) {
        DebugOutput("CEditCheck::Start the level search %s is not there", program.c_str());
        Fail("NO LEVELBOT FOUND");
        return false;
    }
    scratch = platform::MakeScratchFolder("vantor-check-");
    if (scratch.empty()) {
        Fail("NO TEMP FOLDER");
        return false;
    }
    // Numbers outside the range move to its nearest end: 0 is played as 1, and 7 as 4.
    playedAs = std::clamp(number, 1, kLastPlayedLevel);
    levelPath = scratch + "/level.dat";
    demoPath = scratch + "/run.demo";
    if (!level.SaveLevelFile(levelPath)) {
        Fail("CHECK: LEVEL NOT WRITTEN");
        return false;
    }
    char budget[32];
    std::snprintf(budget, sizeof budget, "%.0f", Budget());
    const std::vector<std::string> arguments = {
        "--json", "--budget", budget, "--level", std::to_string(playedAs), "-o", demoPath, levelPath};
    // The search's own temporary program folder goes into the scratch folder too, so that a
    // search ended early leaves nothing behind.
    std::string error;
    const bool started = process.Start(program, arguments, scratch, {{"TMPDIR", scratch}}, error);
    if (!started) {
        DebugOutput("CEditCheck::Start %s", error.c_str());
        Fail("CHECK NOT STARTED");
        return false;
    }
    phase = Phase::Running;
    status = "CHECKING...";
    return true;
}

void CEditCheck::Poll() {
    // A result line moves the phase off Running, so later calls return here and the result stays
    // until Clear or Start.
    if (phase != Phase::Running) return;
    process.Read(pending);
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        TakeLine(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
    // With all full lines taken, pending holds just the start of an unfinished one, so its size is
    // that line's length so far.
    if (pending.size() > kLongestLine) pending.clear();
    int exitStatus = 0;
    if (process.Ended(exitStatus)) {
        // Output can arrive between the read above and the end of the process; without this second
        // read a result line written last would be lost and the check reported as failed.
        process.Read(pending); // what it wrote just before it ended
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            TakeLine(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        Ended(exitStatus);
    }
}

void CEditCheck::TakeLine(const std::string& line) {
    const std::string type = Field(line, "type");
    char text[64];
    if (type == "warning") {
        DebugOutput("CEditCheck level %d: %s", playedAs, Field(line, "text").c_str());
    } else if (type == "progress" && !resultSeen) {
        const long deaths = Number(line, "deaths");
        // A reach of 950 with 2 deaths and 15.8 s elapsed gives "X=950 2 DEATHS 15S"; these 18
        // characters just leave room for the six of "CHECK " within 24.
        std::snprintf(text, sizeof text, "X=%ld %ld DEATH%s %ldS", Number(line, "reach"), deaths,
                      deaths == 1 ? "" : "S", std::strtol(Field(line, "elapsed").c_str(), nullptr, 10));
        // "CHECK" in front while the line leaves room for the level number.
        status = std::string(text).size() <= kStatusChars - 6 ? std::string("CHECK ") + text : std::string(text);
    } else if (type == "result") {
        resultSeen = true;
        const bool finished = Field(line, "finished") == "true";
        const long deaths = Number(line, "deaths");
        if (finished) {
            // Part seconds are dropped: 125.7 becomes 125 and is shown as 2:05.
            const long seconds = static_cast<long>(std::atof(Field(line, "playSeconds").c_str()));
            std::snprintf(text, sizeof text, "FINISHABLE %ld:%02ld %ld DEATH%s", seconds / 60, seconds % 60, deaths,
                          deaths == 1 ? "" : "S");
            phase = Phase::Finished;
        } else {
            std::snprintf(text, sizeof text, "NOT FINISHED X=%ld", Number(line, "reach"));
            phase = Phase::NotFinished;
            DebugOutput("CEditCheck level %d not finished: %s", playedAs, Field(line, "why").c_str());
        }
        status = text;
        hardSpots.clear();
        const size_t list = line.find("\"hardSpots\":[");
        for (size_t at = list; at != std::string::npos && hardSpots.size() < kMostHardSpots;) {
            // Starting one past the last position steps from spot to spot; the search for the
            // closing brace relies on a spot having no nested object.
            at = line.find('{', at + 1);
            if (at == std::string::npos) break;
            const size_t end = line.find('}', at);
            if (end == std::string::npos) break;
            tHardSpot spot;
            // Limiting each lookup to this spot's braces keeps a missing key at its default
            // instead of taking the value from the next spot.
            spot.x = static_cast<int>(Number(line, "x", at, end));
            spot.y = static_cast<int>(Number(line, "y", at, end));
            spot.death = Field(line, "kind", at, end) == "death";
            hardSpots.push_back(spot);
            at = end;
        }
    }
}

void CEditCheck::Ended(int exitStatus) {
    // The result line decides (it comes before the end); without one the search failed.
    if (resultSeen) return;
    DebugOutput("CEditCheck the level search ended with status %d and no result", exitStatus);
    Fail("CHECK FAILED");
}

} // namespace Vantor
