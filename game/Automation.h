#pragma once
// Scripted runs: the program is its own test harness. The command-line options choose the
// headless backend, a virtual clock, the random seed, a script of timed input and a trace file;
// the script runner plays the script at the start of every loop pass.
//
// Script: one command per line, '#' starts a comment, blank lines are ignored.
//   wait N            let N loop passes run
//   down K / up K     key K down / up; K is a key name of the key table (case-insensitive, e.g.
//                     Space, Left, RControl, F3, 1) or a key code 0-292 of two or more digits
//                     (a single digit is the digit key; write 01 for key code 1)
//   tap K             K down for one pass, then up for one pass (on a real clock, down until the
//                     input has been polled once: a fast loop may run passes without a poll)
//   mouse X Y         the mouse at page coordinates X, Y
//   click left|right  that button pressed for one pass, then released for one pass
//   text STRING       the characters of STRING typed (character messages, for the console)
//   shot FILE.png     the page as last drawn, at page size, written as PNG
//   quit              close the window as a user would
//   pad plug|unplug   plug the virtual game pad in or pull it out (not with --headless)
//   pad down|up|tap B a button of the virtual pad (South, Start, D-Pad Left, ...)
//   pad axis A V      an axis of the virtual pad (Left X, Right Trigger, ...) at V, -32768..32767
// A headless run ends after the last command (as if quit followed).

#include <cstdint>
#include <string>
#include <vector>

class CVantor;

namespace Vantor {

// Exit status of a run whose options or script are unusable (or whose demo cannot be played).
constexpr int kExitBadUsage = 2;
// The smallest --dt: one millisecond, the resolution of the clock the tick runs on.
constexpr double kMinimumDt = 0.001;
// The largest enlargement of a scripted shot.
constexpr int kMaxShotScale = 8;

// Frame caps a player may choose (frames per second): below the lowest, the frame step would let
// the fastest shot (130 pixels a second) jump over a one-cell (7 pixel) wall.
constexpr int kMinFrameCap = 20;
constexpr int kMaxFrameCap = 1000;
// Exit status of a played demo whose trace differs from the recorded one.
constexpr int kExitDemoDiffers = 3;

struct RunOptions {
    bool headless = false;
    bool help = false;    // --help: print the options and end
    bool version = false; // --version: print the version and end
    bool dtGiven = false;
    double dt = 0.0; // seconds per loop pass; 0: the real clock
    unsigned seed = 1;
    std::string script;
    std::string trace;
    // Headless runs skip drawing the frames no shot looks at; this draws every one.
    bool drawAll = false;
    // --fps N: the frame cap (0 none), overriding Settings.FrameCap; -1 when not given.
    int fps = -1;
    std::string record; // --record FILE: the demo to write at the end
    std::string play;   // --play FILE: the demo to play
    bool fast = false;  // --fast: play as fast as possible
    int level = 1;      // --level N: a new game starts at level N
    bool seedGiven = false;
    bool levelGiven = false;
    // The arguments the framework sees (program name, -f, -w, ...).
    std::vector<std::string> frameworkArgs;
};

// Reads the options; false with a message for unknown options or bad values.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);
std::string RunUsage();
// What --help prints: the usage line and one line per option.
std::string RunHelp();

struct ScriptCommand {
    enum Kind { Wait, Down, Up, Tap, Mouse, Click, Text, Shot, Quit, PadPlug, PadUnplug, PadDown, PadUp, PadTap, PadAxis };
    Kind kind = Wait;
    int a = 0;        // wait: passes; keys: key code; mouse: x; click: button (0 left, 1 right); pad: button or axis; shot: scale
    int b = 0;        // mouse: y; pad axis: value
    std::string text; // text: the characters; shot: the file
    int line = 0;
};

// The key code of a script key (name or number), -1 when unknown.
int ScriptKeyCode(const std::string& key);

// Parses a script; false with "FILE:LINE: message" for the first line that cannot be parsed.
bool ParseScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                 std::string& error);
bool LoadScript(const std::string& fileName, std::vector<ScriptCommand>& commands, std::string& error);

// Plays a script into the headless devices and the window, one step per loop pass.
class ScriptRunner {
  public:
    virtual ~ScriptRunner() = default;
    ScriptRunner(std::vector<ScriptCommand> commands, bool endWhenDone);

    // Called at the start of every loop pass of the application.
    virtual void OnPass(CVantor& app);

    bool Finished() const { return next >= commands.size() && waitLeft == 0; }
    // True when the next pass writes a shot: the frame drawn in this pass is looked at.
    bool ShotDue() const;
    // False once a command failed (a shot that could not be written).
    bool AllSucceeded() const { return succeeded; }

  private:
    void ReleasePending();
    void PostClose(CVantor& app);
    bool Shot(CVantor& app, const std::string& file, int scale);
    void SetKey(int code, bool down);
    void Pad(const ScriptCommand& c);

    std::vector<ScriptCommand> commands;
    size_t next = 0;
    long waitLeft = 0;
    bool endWhenDone = false;
    bool closePosted = false;
    long passesSinceClose = 0;
    bool succeeded = true;
    std::vector<int> pendingKeys;    // tapped keys to release
    std::vector<int> pendingButtons; // clicked buttons to release
    std::vector<int> pendingPadButtons; // tapped pad buttons to release
    uint32_t pollsAtPress = 0;       // the input's poll count when they went down
};

} // namespace Vantor
