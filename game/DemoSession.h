#pragma once
// Recording and playing demos (--record FILE, --play FILE [--fast]) around one run of the
// program: what is kept besides the input journal (seed, switches, level checksums, the bindings
// at start, the trace), the refusal of a demo made with other level files, and the comparison of
// the played trace with the recorded one.

#include "game/Automation.h"
#include "game/DemoFile.h"

#include <string>
#include <vector>

class CVantor;

namespace Vantor {

// The most loop passes a recording takes: Demo::kMaxPasses, or fewer when the environment variable
// VANTOR_DEMO_MAX_PASSES says so (tests).
uint64_t RecordingPassLimit();

// The level files as this program would load them now (data/level1.dat ... level4.dat).
std::vector<DemoLevel> CurrentLevels();
// The level files a recorded run used, from its trace: those it loaded for play, or all of them
// when it opened the editor.
std::vector<std::string> UsedLevels(const std::string& trace);
// Empty when the `used` files of `recorded` match the files now; otherwise why the demo cannot be
// played. (A demo of level 1 still plays after level 3 was edited.)
std::string CompareLevels(const std::vector<DemoLevel>& recorded, const std::vector<DemoLevel>& now,
                          const std::vector<std::string>& used);
// Empty when the traces are the same; otherwise which line differs first and how.
std::string CompareTraces(const std::string& recorded, const std::string& played);

class DemoSession {
  public:
    // Before the run. Recording: the journal starts and the trace is kept. Playback: the demo is
    // read and checked, and `options` takes its seed and switches; false with a message (exit 2).
    bool BeginRecording(const RunOptions& options, std::string& error);
    bool BeginPlayback(RunOptions& options, std::string& error);
    // The application is found: playback gives it the demo's bindings.
    void Attach(CVantor& app);
    // After the run: the demo is written (false with a message), or the traces compared
    // (0 when they match, kExitDemoDiffers with the report on stderr).
    bool FinishRecording(CVantor& app, const std::string& path, std::string& error);
    int FinishPlayback(std::string& report);

  private:
    Demo demo;
    std::string trace;
    bool playing = false;
};

} // namespace Vantor
