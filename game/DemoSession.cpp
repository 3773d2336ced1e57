/*
 * Wraps one run of the program in a recording or a playback. A recording stores the options and
 * level checksums in the demo, then starts the journal and the trace capture; the bindings,
 * journal and trace are added after the run, just before writing. A playback goes the other way:
 * the demo is read and checked, its settings replace those in the options, and its journal is
 * started. The Begin call comes before the run and the matching Finish call after it, with Attach
 * between them, since both halves share the demo and the trace string.
 */
#include "game/DemoSession.h"

#include "framework/FileStream.h"
#include "framework/UserFiles.h"
#include "game/Level.h"
#include "game/Trace.h"
#include "game/Vantor.h"
#include "platform/InputJournal.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace Vantor {

namespace {

constexpr int kLevelFiles = 4;
// Level files are small; a bigger one is checksummed over this many bytes and its size.
constexpr int64_t kLevelReadLimit = 16 * 1024 * 1024;

// A file that cannot be opened comes back with its name only: not present, size 0 and CRC 0.
DemoLevel Checksum(int number) {
    DemoLevel level;
    level.name = "data/level" + std::to_string(number) + ".dat";
    Nuvo::IO::FileStream file;
    // The file the game loads: an installed game's own edited level comes before the shipped one.
    if (!file.Open(CLevel::PlayedPath(number), Nuvo::IO::MODE_READ)) return level;
    level.present = true;
    uint8_t block[65536];
    int64_t total = 0;
    for (;;) {
        const int64_t got = file.Read(block, sizeof block);
        if (got <= 0) break;
        // The CRC so far is passed back in, so the checksum runs on across block borders.
        level.crc = Crc32(block, static_cast<size_t>(got), level.crc);
        total += got;
        if (total >= kLevelReadLimit) break;
    }
    file.Close();
    level.size = static_cast<uint64_t>(total);
    return level;
}

// The next line of `text` from `at` (without its newline); false at the end.
bool NextLine(std::string_view text, size_t& at, std::string_view& line) {
    if (at >= text.size()) return false;
    // Without a further newline find returns npos, and min turns that into the end of the text.
    const size_t end = std::min(text.find('\n', at), text.size());
    line = text.substr(at, end - at);
    // Steps over the newline. After the last line this lies at or past the end, so "a\n" gives one
    // line and no empty second one.
    at = end + 1;
    return true;
}

} // namespace

uint64_t RecordingPassLimit() {
    static const uint64_t limit = [] {
        const char* text = std::getenv("VANTOR_DEMO_MAX_PASSES");
        const unsigned long long n = text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
        // Text that is no number parses as 0. Values below 10 or from kMaxPasses up fall back to
        // kMaxPasses: "500" gives 500, "5" gives 2000000. The variable is read once, at the first
        // call.
        return n >= 10 && n < Demo::kMaxPasses ? static_cast<uint64_t>(n) : uint64_t(Demo::kMaxPasses);
    }();
    return limit;
}

std::vector<DemoLevel> CurrentLevels() {
    std::vector<DemoLevel> levels;
    for (int n = 1; n <= kLevelFiles; ++n)
        levels.push_back(Checksum(n));
    return levels;
}

std::vector<std::string> UsedLevels(const std::string& trace) {
    std::vector<std::string> used;
    const bool editor = trace.find(" state=GSEdit\n") != std::string::npos;
    // The newline in the search text closes the number, so " level=1" is not found in a line
    // ending in " level=12".
    for (int n = 1; n <= kLevelFiles; ++n)
        if (editor || trace.find(" level=" + std::to_string(n) + "\n") != std::string::npos)
            used.push_back("data/level" + std::to_string(n) + ".dat");
    return used;
}

std::string CompareLevels(const std::vector<DemoLevel>& recorded, const std::vector<DemoLevel>& now,
                          const std::vector<std::string>& used) {
    // Every level file the run used must be in the demo: one that is not cannot be checked.
    for (const std::string& name : used) {
        const auto named = [&](const DemoLevel& l) { return l.name == name; };
        if (std::none_of(recorded.begin(), recorded.end(), named))
            return name + " was played but the demo does not record which file it was";
    }
    for (const DemoLevel& r : recorded) {
        if (std::find(used.begin(), used.end(), r.name) == used.end()) continue;
        const DemoLevel* found = nullptr;
        for (const DemoLevel& n : now)
            if (n.name == r.name) found = &n;
        if (found == nullptr) return r.name + " is not a level file this program loads";
        // Presence is compared before size and CRC, because a missing file has zeros there and
        // would otherwise be reported as changed.
        if (r.present != found->present)
            return r.name + (r.present ? " was there when the demo was recorded and is missing now"
                                       : " was missing when the demo was recorded and is there now");
        if (r.size != found->size || r.crc != found->crc)
            return r.name + " is not the file the demo was recorded with (it has been changed since)";
    }
    return {};
}

std::string CompareTraces(const std::string& recorded, const std::string& played) {
    // Line by line in place: a long trace is never split into copies.
    size_t atA = 0, atB = 0;
    for (size_t line = 1;; ++line) {
        std::string_view a, b;
        const bool hasA = NextLine(recorded, atA, a), hasB = NextLine(played, atB, b);
        if (!hasA && !hasB) return {};
        if (hasA && hasB && a == b) continue;
        return "the trace differs from the recording at line " + std::to_string(line) + ":\n  recorded: " +
               (hasA ? std::string(a) : "(the recorded trace ends here)") +
               "\n  played:   " + (hasB ? std::string(b) : "(the played trace ends here)");
    }
}

bool DemoSession::BeginRecording(const RunOptions& options, std::string& error) {
    // A demo that could not be written would only be found out after the play: try now.
    Nuvo::IO::AtomicFileStream probe;
    if (!probe.OpenReplace(options.record)) {
        error = options.record + ": cannot create the demo";
        return false;
    }
    // The probe ends before a byte is written; the demo itself is written by FinishRecording.
    probe.Abort();
    demo = Demo();
    demo.seed = options.seed;
    demo.level = static_cast<uint32_t>(options.level);
    demo.recordedHeadless = options.headless;
    // Seconds to whole nanoseconds, with 0.5 added to round to the nearest: 1/60 s becomes
    // 16666667. A step of 0 stays 0, the wall clock.
    demo.stepNs = options.dt > 0.0 ? static_cast<uint64_t>(options.dt * 1e9 + 0.5) : 0;
    // Entry 0 is left out, because playback keeps its own entry 0 and appends these after it.
    for (size_t i = 1; i < options.frameworkArgs.size(); ++i)
        demo.switches.push_back(options.frameworkArgs[i]);
    demo.levels = CurrentLevels();
    platform::journal::StartRecording(options.dt);
    trace.clear();
    // The capture gets the address of a member, so this session must stay in place until a Finish
    // call ends the capture.
    Trace::Capture(&trace);
    return true;
}

bool DemoSession::BeginPlayback(RunOptions& options, std::string& error) {
    if (!ReadDemo(options.play, demo, error)) return false;
    // This check comes before the first change to the options, so a refused demo leaves them as
    // they were.
    const std::string levels = CompareLevels(demo.levels, CurrentLevels(), UsedLevels(demo.trace));
    if (!levels.empty()) {
        error = options.play + ": this demo was recorded with other level files: " + levels;
        return false;
    }
    options.seed = demo.seed;
    options.level = static_cast<int>(demo.level);
    options.dt = 0.0; // the journal sets the clock of every pass
    options.frameworkArgs.resize(std::min<size_t>(options.frameworkArgs.size(), 1));
    for (const std::string& s : demo.switches)
        options.frameworkArgs.push_back(s);
    // The journal is moved out of the demo here. The bindings and the recorded trace stay behind
    // for Attach and FinishPlayback.
    platform::journal::StartPlayback(std::move(demo.journal), !options.fast);
    trace.clear();
    Trace::Capture(&trace);
    playing = true;
    return true;
}

void DemoSession::Attach(CVantor& app) {
    if (playing) app.SetStartBindings(&demo.bindings);
}

bool DemoSession::FinishRecording(CVantor& app, const std::string& path, std::string& error) {
    // The capture must end before the trace string is moved into the demo below.
    Trace::Capture(nullptr);
    demo.bindings = app.StartBindings();
    demo.journal = platform::journal::TakeRecorded();
    demo.trace = std::move(trace);
    return WriteDemo(path, demo, error);
}

int DemoSession::FinishPlayback(std::string& report) {
    Trace::Capture(nullptr);
    const bool interrupted = platform::journal::Interrupted();
    platform::journal::Stop();
    report = CompareTraces(demo.trace, trace);
    // A matching trace counts as success even if the window was closed; the interruption is only
    // mentioned in front of a difference.
    if (report.empty()) return 0;
    if (interrupted) report = "the playback was stopped by closing its window; " + report;
    return kExitDemoDiffers;
}

} // namespace Vantor
