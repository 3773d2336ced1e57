/*
 * Turns the command line into RunOptions and a script's text into a list of ScriptCommands, then
 * plays that list while the program's loop runs. Both parsers stop at the first bad item and
 * describe it in an error string. ScriptRunner::OnPass is called once per loop pass and runs
 * commands until one of them ends the pass; what is still to be released or waited for is kept in
 * members for the passes that follow. ShotDue looks ahead in the same list without running
 * anything. Failures during the run are remembered in `succeeded` and do not stop the script.
 */
#include "game/Automation.h"

#include "Common/Grafik/GFXPage.h"
#include "framework/FileStream.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "input/KeyNames.h"
#include "platform/Gamepad.h"
#include "input/XBasicInput.h"
#include "platform/Clock.h"
#include "platform/InputJournal.h"
#include "platform/PngFile.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindowControl.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace Vantor {

namespace {

// The whole text has to be consumed, so "0.5s" fails. strtod also reads "inf" and "nan", which
// makes the range check the caller's job.
bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0';
}

// A whole number in 64 bits on every system (a Windows long has 32); false when it does not fit.
bool ParseInt(const std::string& text, long long& value) {
    if (text.empty()) return false;
    // strtoll alone would skip leading blanks and take a '+', so the characters are checked first.
    // A lone "-" gets through this loop, but strtoll then consumes nothing and the end check
    // refuses it.
    for (size_t i = 0; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(i == 0 && text[i] == '-')) return false;
    char* end = nullptr;
    // strtoll sets ERANGE on overflow but never resets errno, so a value left by an earlier call
    // would make a good number fail.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0' && errno != ERANGE;
}

// For a text of nothing but blanks the first loop runs b up to e, and the result is empty.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Keys the headless devices can produce: keyboard keys, the mouse buttons and the wheel.
bool Producible(int code) {
    // ParseScript turns down any other code, because ScriptRunner::SetKey passes whatever is
    // neither mouse nor wheel on to the headless keyboard.
    return (code >= 1 && code <= Strata::KEY_LAST_KEYBOARD) ||
           (code >= Strata::KEY_MOUSE_BUTTON_LEFT && code <= Strata::KEY_MOUSE_BUTTON_MIDDLE) ||
           code == Strata::KEY_WHEEL_UP || code == Strata::KEY_WHEEL_DOWN;
}

// Taken when a tap or click presses something; OnPass later compares it with the live count to
// learn whether the press has been polled.
uint32_t PollsNow(CVantor& app) {
    Strata::XBasicInput* in = app.GetInput();
    return in != nullptr ? in->PollCount() : 0;
}

} // namespace

// ---- options ----

std::string RunUsage() {
    return "usage: vantor [--help] [--version] [-f|-w] [--headless] [--dt SECONDS] [--seed N] [--script "
           "FILE] [--trace FILE]\n"
           "              [--draw-all] [--fps N] [--level N] [--record DEMO] [--play DEMO [--fast]]";
}

std::string RunHelp() {
    // The ranges for --fps and --level are plain text here, so a change to the checks in
    // ParseRunOptions needs the same change in this text.
    return RunUsage() +
           "\n"
           "A side-scrolling shoot-'em-up with a level editor.\n"
           "\n"
           "Options:\n"
           "  -f, -w           start in full screen / in a window\n"
           "  --headless       no window and no sound; input comes from the script\n"
           "  --dt SECONDS     a virtual clock advancing this much per loop pass\n"
           "  --seed N         the random seed (default 1)\n"
           "  --script FILE    play the commands of FILE (see the README)\n"
           "  --trace FILE     append a line per happening to FILE\n"
           "  --fps N          cap the frame rate at N frames a second (20 to 1000; 0: no cap)\n"
           "  --draw-all       headless: draw every frame, not only those a shot looks at\n"
           "  --level N        a new game starts at level N (1 to 4)\n"
           "  --record DEMO    record the run (options, levels, every pass's time and input) into DEMO\n"
           "  --play DEMO      play DEMO back and compare its trace (exit 3 when it differs)\n"
           "  --fast           with --play: as fast as possible\n"
           "  --help           show this and end\n"
           "  --version        show the version and end\n"
           "\n"
           "Exit status:\n"
           "  0                a normal end\n"
           "  1                start-up failed (no display, window or page)\n"
           "  2                bad options, a bad script, a shot that could not be written, or a demo\n"
           "                   that cannot be played\n"
           "  3                a played demo's trace differs from the recorded one\n"
           "\n"
           "Settings, the log, screenshots and edited levels are kept in the program folder and\n"
           "the working folder, or, when the program folder cannot be written (an installed game),\n"
           "in $XDG_CONFIG_HOME/vantor and $XDG_DATA_HOME/vantor (~/.config, ~/.local/share).\n";
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
    // Starts from the defaults, so nothing survives from an earlier parse. After a failure the
    // options read so far remain set, and only the return value tells that they are incomplete.
    options = RunOptions();
    // The program name takes the first place in frameworkArgs, which is why the --play check
    // further down tests for more than one entry.
    if (argc > 0 && argv[0] != nullptr) options.frameworkArgs.push_back(argv[0]);
    // Takes the next argument whatever it looks like, so "--script --fast" names a script called
    // "--fast". `i` is a reference: moving it on keeps the loop from reading the value as an
    // option.
    auto value = [&](int& i, const std::string& option, std::string& out) {
        if (i + 1 >= argc || argv[i + 1] == nullptr) {
            error = "option " + option + " needs a value";
            return false;
        }
        out = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        std::string v;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--dt") {
            if (!value(i, arg, v)) return false;
            // The check below is written as !(dt >= minimum) because comparisons with NaN are
            // false: "--dt nan" is refused this way, while dt < minimum would let it pass.
            double dt = 0;
            // The tick runs on a millisecond clock: a smaller step would let passes go by without
            // a tick, so scripted taps and state changes would be missed.
            if (!ParseNumber(v, dt) || !(dt >= kMinimumDt) || dt > 10.0) {
                error =
                    "--dt needs a number of seconds from 0.001 (one millisecond) to 10, not \"" + v + "\"";
                return false;
            }
            options.dt = dt;
            options.dtGiven = true;
        } else if (arg == "--seed") {
            if (!value(i, arg, v)) return false;
            long long seed = 0;
            // The number is read in 64 bits and limited to 32 unsigned bits before the cast, so a
            // seed is refused rather than wrapped.
            if (!ParseInt(v, seed) || seed < 0 || seed > 0xFFFFFFFFLL) {
                error = "--seed needs a whole number from 0 to 4294967295, not \"" + v + "\"";
                return false;
            }
            options.seed = static_cast<unsigned>(seed);
            options.seedGiven = true;
        } else if (arg == "--script") {
            if (!value(i, arg, v)) return false;
            options.script = v;
        } else if (arg == "--trace") {
            if (!value(i, arg, v)) return false;
            options.trace = v;
        } else if (arg == "--fps") {
            if (!value(i, arg, v)) return false;
            long long fps = 0;
            // 0 lies outside the range but is let through, as it stands for no cap.
            if (!ParseInt(v, fps) || (fps != 0 && (fps < kMinFrameCap || fps > kMaxFrameCap))) {
                error = "--fps needs 0 (no cap) or frames per second from " + std::to_string(kMinFrameCap) +
                        " to " + std::to_string(kMaxFrameCap) + ", not \"" + v + "\"";
                return false;
            }
            options.fps = static_cast<int>(fps);
        } else if (arg == "--draw-all") {
            options.drawAll = true;
        } else if (arg == "--record") {
            if (!value(i, arg, v)) return false;
            options.record = v;
        } else if (arg == "--play") {
            if (!value(i, arg, v)) return false;
            options.play = v;
        } else if (arg == "--level") {
            if (!value(i, arg, v)) return false;
            long long level = 0;
            if (!ParseInt(v, level) || level < 1 || level > 4) {
                error = "--level needs a level number from 1 to 4, not \"" + v + "\"";
                return false;
            }
            options.level = static_cast<int>(level);
            options.levelGiven = true;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg.rfind("--", 0) == 0) {
            // A double dash is what makes an unknown option an error; something like "-x" lands in
            // frameworkArgs instead.
            error = "unknown option " + arg;
            return false;
        } else {
            // The framework's own switches (-f, -w, /f, /w) and anything it may look at.
            options.frameworkArgs.push_back(arg);
        }
    }
    // Checked after the loop, so --fast may stand before --play on the command line.
    if (options.fast && options.play.empty()) {
        error = "--fast only goes with --play";
        return false;
    }
    // The first clash in this order is the one reported. "-w --play DEMO" is refused too, since -w
    // makes frameworkArgs two entries long. --headless, --script, --trace, --fps and --draw-all
    // are not tested and may go with --play.
    if (!options.play.empty()) {
        // A demo brings its own input, clock, seed and switches.
        const char* clash = !options.record.empty()            ? "--record"
                            : options.dtGiven                  ? "--dt"
                            : options.seedGiven                ? "--seed"
                            : options.levelGiven               ? "--level"
                            : options.frameworkArgs.size() > 1 ? "a framework switch"
                                                               : nullptr;
        if (clash != nullptr) {
            error = std::string("--play cannot be combined with ") + clash + " (the demo fixes it)";
            return false;
        }
    }
    // Decided after the loop so that a given --dt wins whichever option comes first. The default
    // of 0.01 makes 100 passes one second of virtual time.
    if (options.headless && !options.dtGiven) options.dt = 0.01;
    return true;
}

// ---- scripts ----

int ScriptKeyCode(const std::string& key) {
    if (key.empty()) return -1;
    // Names are tried before numbers. A single character can only be a name, so "5" is never taken
    // as code 5, whereas a longer number such as "05" is read as a code when no key has that name.
    const int named = Strata::FindKeyCode(key);
    if (named >= 0) return named;
    long long code = 0;
    if (key.size() >= 2 && ParseInt(key, code) && key[0] != '-' && code >= 0 && code < Strata::KEY_CODE_COUNT)
        return static_cast<int>(code);
    return -1;
}

// Each line that is not blank or a remark gives one command, which carries its line number for
// messages during the run. On failure `commands` still holds what came before the bad line, so
// callers must go by the return value.
bool ParseScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                 std::string& error) {
    commands.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    // Returns false in every case, so that a check can report and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = fileName + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so the number in a message matches the line in
        // the file, starting at 1.
        ++lineNumber;
        // getline cuts at the line feed only; a script with Windows line ends would otherwise keep
        // a carriage return on every line.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = raw;
        const size_t hash = line.find('#');
        // A text command keeps its '#' characters: it types whatever follows it.
        const std::string head = Lower(Trim(line.substr(0, line.find_first_of(" \t"))));
        if (head != "text" && hash != std::string::npos) line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;
        const size_t split = line.find_first_of(" \t");
        // Only the command word is lowercased. The rest keeps its case, since it may be a file
        // name or text to type.
        const std::string word = Lower(line.substr(0, split));
        const std::string rest = split == std::string::npos ? "" : Trim(line.substr(split));
        ScriptCommand c;
        c.line = lineNumber;
        if (word == "wait") {
            long long n = 0;
            // A bare "wait" fails here because ParseInt refuses an empty text. "wait 0" is valid
            // and costs no pass: OnPass goes straight on to the next command.
            if (!ParseInt(rest, n) || n < 0 || n > INT_MAX)
                return fail("wait needs a number of passes, not \"" + rest + "\"");
            c.kind = ScriptCommand::Wait;
            c.a = static_cast<int>(n);
        } else if (word == "down" || word == "up" || word == "tap") {
            const int code = ScriptKeyCode(rest);
            if (code < 0) return fail("unknown key \"" + rest + "\"");
            // A key can have a code and still lie outside what the headless devices produce.
            // Refusing it here reports it before the run begins.
            if (!Producible(code)) return fail("key " + std::to_string(code) + " cannot be scripted");
            c.kind = word == "down" ? ScriptCommand::Down
                     : word == "up" ? ScriptCommand::Up
                                    : ScriptCommand::Tap;
            c.a = code;
        } else if (word == "mouse") {
            std::istringstream args(rest);
            std::string xs, ys, extra;
            // Too few words leave `ys` empty, which ParseInt refuses, and a third word ends up in
            // `extra`: "mouse 10" and "mouse 10 20 30" both fail.
            args >> xs >> ys >> extra;
            long long x = 0, y = 0;
            if (!ParseInt(xs, x) || !ParseInt(ys, y) || !extra.empty() || x < -30000 || x > 30000 ||
                y < -30000 || y > 30000)
                return fail("mouse needs two whole numbers X Y");
            c.kind = ScriptCommand::Mouse;
            c.a = static_cast<int>(x);
            c.b = static_cast<int>(y);
        } else if (word == "click") {
            const std::string button = Lower(rest);
            if (button != "left" && button != "right") return fail("click needs left or right");
            c.kind = ScriptCommand::Click;
            // Button indices as SetMouseButton takes them; ScriptRunner::SetKey arrives at the
            // same 0 for the left button by subtracting its key code.
            c.a = button == "left" ? 0 : 1;
        } else if (word == "text") {
            if (rest.empty()) return fail("text needs the characters to type");
            c.kind = ScriptCommand::Text;
            c.text = rest;
        } else if (word == "shot") {
            if (rest.empty()) return fail("shot needs a file name");
            c.kind = ScriptCommand::Shot;
            c.text = rest;
            c.a = 1;
            // An optional whole number after the name enlarges the picture (each page pixel a
            // square of that many pixels).
            const size_t cut = rest.find_last_of(" \t");
            // Only the last word can be the scale, so a name may contain blanks: "shot my page.png
            // 3" saves "my page.png" at scale 3. A last word that is no whole number belongs to
            // the name, and "shot 12" has no blank and writes a file named "12".
            long long scale = 0;
            if (cut != std::string::npos && ParseInt(rest.substr(cut + 1), scale)) {
                if (scale < 1 || scale > kMaxShotScale)
                    return fail("shot scale must be 1 to " + std::to_string(kMaxShotScale));
                c.text = Trim(rest.substr(0, cut));
                c.a = static_cast<int>(scale);
            }
        } else if (word == "pad") {
            const size_t cut = rest.find_first_of(" \t");
            // Without a blank `cut` is npos, and substr then returns the whole text, so "pad plug"
            // gives the verb "plug" and an empty `what`.
            const std::string verb = Lower(rest.substr(0, cut));
            const std::string what = cut == std::string::npos ? "" : Trim(rest.substr(cut));
            if (verb == "plug" || verb == "unplug") {
                if (!what.empty()) return fail("pad " + verb + " takes nothing after it");
                c.kind = verb == "plug" ? ScriptCommand::PadPlug : ScriptCommand::PadUnplug;
            } else if (verb == "down" || verb == "up" || verb == "tap") {
                platform::PadButton button;
                if (!platform::FindPadButton(what, button))
                    return fail("unknown pad button \"" + what + "\"");
                c.kind = verb == "down" ? ScriptCommand::PadDown
                         : verb == "up" ? ScriptCommand::PadUp
                                        : ScriptCommand::PadTap;
                c.a = static_cast<int>(button);
            } else if (verb == "axis") {
                // Split at the last blank, so that an axis name of several words stays whole. The
                // value has the range of a signed 16-bit number.
                const size_t last = what.find_last_of(" \t");
                long long value = 0;
                platform::PadAxis axis;
                if (last == std::string::npos || !platform::FindPadAxis(Trim(what.substr(0, last)), axis) ||
                    !ParseInt(what.substr(last + 1), value) || value < -32768 || value > 32767)
                    return fail("pad axis needs an axis name and a value from -32768 to 32767");
                c.kind = ScriptCommand::PadAxis;
                c.a = static_cast<int>(axis);
                c.b = static_cast<int>(value);
            } else {
                return fail("pad needs plug, unplug, down, up, tap or axis");
            }
        } else if (word == "quit") {
            if (!rest.empty()) return fail("quit takes nothing after it");
            c.kind = ScriptCommand::Quit;
        } else {
            return fail("unknown command \"" + word + "\"");
        }
        commands.push_back(c);
    }
    return true;
}

bool LoadScript(const std::string& fileName, std::vector<ScriptCommand>& commands, std::string& error) {
    Nuvo::IO::FileStream file;
    if (!file.Open(fileName, Nuvo::IO::MODE_READ)) {
        error = fileName + ": cannot open the script";
        return false;
    }
    // Read to the end, whatever the size says: a pipe (--script <(...), /dev/stdin) says 0.
    // A script is a short text; anything huge is not one.
    constexpr size_t kMaxScript = 16 * 1024 * 1024;
    std::string text;
    char block[65536];
    for (;;) {
        // Only 0 ends the loop. A pipe may deliver less than a full block at a time, so a short
        // read says nothing about the end.
        const int64_t got = file.Read(block, sizeof block);
        if (got < 0) {
            file.Close();
            error = fileName + ": cannot read the script";
            return false;
        }
        if (got == 0) break;
        text.append(block, static_cast<size_t>(got));
        // Tested after each block, so at most one block more than the limit is ever held, however
        // much the source would deliver.
        if (text.size() > kMaxScript) {
            file.Close();
            error = fileName + ": not a script (too large)";
            return false;
        }
    }
    file.Close();
    return ParseScript(text, fileName, commands, error);
}

// ---- the runner ----

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> cmds, bool endWhenDone_)
    : commands(std::move(cmds)), endWhenDone(endWhenDone_) {}

void ScriptRunner::SetKey(int code, bool down) {
    using namespace platform::headless;
    if (code >= Strata::KEY_MOUSE_BUTTON_LEFT && code <= Strata::KEY_MOUSE_BUTTON_MIDDLE) {
        // The mouse key codes are consecutive, so the distance from the left button is the index.
        SetMouseButton(code - Strata::KEY_MOUSE_BUTTON_LEFT, down);
    } else if (code == Strata::KEY_WHEEL_UP || code == Strata::KEY_WHEEL_DOWN) {
        // A wheel has no held state: the press turns it one notch and the release does nothing. A
        // tap therefore turns one notch, and ReleasePending's later call has no effect.
        if (down) TurnWheel(code == Strata::KEY_WHEEL_UP ? 1 : -1);
    } else {
        // The qualified name is needed: a plain SetKey would find this member function first and
        // call itself.
        platform::headless::SetKey(static_cast<uint32_t>(code), down);
    }
}

void ScriptRunner::Pad(const ScriptCommand& c) {
    std::string error;
    bool ok = true;
    switch (c.kind) {
    case ScriptCommand::PadPlug:
        ok = platform::PlugVirtualPad(error);
        break;
    case ScriptCommand::PadUnplug:
        ok = platform::UnplugVirtualPad();
        if (!ok) error = "no virtual pad is plugged in";
        break;
    case ScriptCommand::PadAxis:
        ok = platform::SetVirtualPadAxis(static_cast<platform::PadAxis>(c.a), c.b);
        if (!ok) error = "no virtual pad is plugged in";
        break;
    // Down, up and tap share this branch, and everything except PadUp presses the button.
    default:
        ok = platform::SetVirtualPadButton(static_cast<platform::PadButton>(c.a),
                                           c.kind != ScriptCommand::PadUp);
        if (!ok) error = "no virtual pad is plugged in";
        // Recorded only if the press worked. OnPass reads the empty list after a failed tap as a
        // sign that there is nothing to release.
        if (ok && c.kind == ScriptCommand::PadTap) pendingPadButtons.push_back(c.a);
        break;
    }
    // The script carries on after a failed pad command; `succeeded` stays false to the end of the
    // run.
    if (!ok) {
        std::fprintf(stderr, "vantor: script line %d: %s\n", c.line, error.c_str());
        succeeded = false;
    }
}

// Empties all three lists as well. OnPass and ShotDue take an entry in any of them to mean that a
// tap or click is still held, so a leftover would keep further commands from running.
void ScriptRunner::ReleasePending() {
    for (int code : pendingKeys)
        SetKey(code, false);
    for (int button : pendingPadButtons)
        platform::SetVirtualPadButton(static_cast<platform::PadButton>(button), false);
    pendingPadButtons.clear();
    for (int button : pendingButtons)
        platform::headless::SetMouseButton(button, false);
    pendingKeys.clear();
    pendingButtons.clear();
}

// Sets closePosted first, after which OnPass runs no more commands. With a window the end is
// requested by a posted WM_CLOSE; without one there is nothing to receive it, so the program is
// told to quit directly.
void ScriptRunner::PostClose(CVantor& app) {
    closePosted = true;
    passesSinceClose = 0;
    platform::WindowHandle handle = app.GetWindowHandle();
    // A handle that is not null may belong to a window already closed, so IsWindow is asked as
    // well.
    if (handle != nullptr && platform::GetWindow().IsWindow(handle))
        platform::journal::PostInputMessage(handle, platform::WM_CLOSE, 0, 0);
    else
        app.Quit();
}

bool ScriptRunner::Shot(CVantor& app, const std::string& file, int scale) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!app.LastFrame(pixels, width, height)) {
        std::fprintf(stderr, "vantor: shot %s: no page has been drawn\n", file.c_str());
        return false;
    }
    // Each output pixel takes the source pixel at its coordinates divided by the scale, rounded
    // down. With scale 3 and a page 320 wide, output pixel (7, 4) at index 4 * 960 + 7 copies
    // source pixel (2, 1) at index 322.
    if (scale > 1) {
        std::vector<uint32_t> large(pixels.size() * scale * scale);
        for (int y = 0; y < height * scale; ++y)
            for (int x = 0; x < width * scale; ++x)
                large[static_cast<size_t>(y) * width * scale + x] =
                    pixels[static_cast<size_t>(y / scale) * width + x / scale];
        pixels.swap(large);
        width *= scale;
        height *= scale;
    }
    std::string why;
    if (!platform::WritePng(file, pixels.data(), width, height, &why)) {
        std::fprintf(stderr, "vantor: shot %s: %s\n", file.c_str(), why.c_str());
        return false;
    }
    return true;
}

bool ScriptRunner::ShotDue() const {
    // Mirrors OnPass: the next pass only runs commands when nothing else takes it, and then runs
    // them up to the first one that ends a pass.
    if (!pendingKeys.empty() || !pendingButtons.empty() || !pendingPadButtons.empty() || closePosted ||
        waitLeft > 0)
        return false;
    // Shot saves the last frame drawn, so the question has to be asked before the pass that runs
    // the command. "down", "wait 0", "shot" gives true, since the first two do not end a pass;
    // "tap" before "shot" gives false. `next` is left alone.
    for (size_t i = next; i < commands.size(); ++i) {
        const ScriptCommand& c = commands[i];
        if (c.kind == ScriptCommand::Shot) return true;
        if ((c.kind == ScriptCommand::Wait && c.a > 0) || c.kind == ScriptCommand::Tap ||
            c.kind == ScriptCommand::Click || c.kind == ScriptCommand::Quit)
            return false;
    }
    return false;
}

// The order of the checks matters: a held tap or click is released first, then a posted close is
// watched, then a wait is counted down, and only a pass that none of these takes runs commands.
void ScriptRunner::OnPass(CVantor& app) {
    if (!pendingKeys.empty() || !pendingButtons.empty() || !pendingPadButtons.empty()) {
        // On a real clock a fast loop runs passes without a tick, so without an input poll: the
        // key stays down until a poll has seen it. (A virtual clock's passes always poll; its runs
        // keep their pass-exact timing.)
        Strata::XBasicInput* in = app.GetInput();
        // An unchanged count means no poll since the press. Without an input service there is no
        // poll to wait for, and the release goes ahead.
        if (!platform::IsVirtualClock() && in != nullptr && in->PollCount() == pollsAtPress) return;
        // A tap or click: up for this whole pass, so that the release is seen before anything
        // else happens (a second tap of the same key is then a second press).
        ReleasePending();
        return;
    }
    // The counter starts at 0 in PostClose, so Quit is called from the 51st pass after it.
    if (closePosted) {
        // The close normally ends the run within a pass; make sure it does.
        if (++passesSinceClose > 50) app.Quit();
        return;
    }
    if (waitLeft > 0) {
        --waitLeft;
        return;
    }
    while (next < commands.size()) {
        // `next` moves on before the command runs, so one that returns from here is not run again
        // in the next pass.
        const ScriptCommand& c = commands[next++];
        switch (c.kind) {
        case ScriptCommand::Wait:
            if (c.a > 0) {
                // "wait 3" takes this pass and leaves 2; the next two passes count that down to 0,
                // and the fourth runs the following command.
                waitLeft = c.a - 1; // this pass is the first of them
                return;
            }
            break;
        case ScriptCommand::Down:
            SetKey(c.a, true);
            break;
        case ScriptCommand::Up:
            SetKey(c.a, false);
            break;
        case ScriptCommand::Tap:
            // On a virtual clock a tap spans two passes, the press in this one and the release in
            // the next, and the following command runs in the third.
            SetKey(c.a, true);
            pendingKeys.push_back(c.a);
            pollsAtPress = PollsNow(app);
            return;
        case ScriptCommand::Mouse: {
            int x = c.a, y = c.b;
            // Scripts give positions in page pixels; the call converts x and y in place to the
            // window's client coordinates.
            app.PageToClient(x, y);
            platform::headless::SetMouse(x, y);
            break;
        }
        case ScriptCommand::Click:
            platform::headless::SetMouseButton(c.a, true);
            pendingButtons.push_back(c.a);
            pollsAtPress = PollsNow(app);
            return;
        case ScriptCommand::Text: {
            // Character messages, one per byte, as typing produces them (on either backend).
            platform::WindowHandle handle = app.GetWindowHandle();
            // The cast to uint8_t keeps a byte above 127 positive: 0xE4 arrives as 228, where a
            // signed char would be widened to a huge value.
            if (handle != nullptr && platform::GetWindow().IsWindow(handle))
                for (char ch : c.text)
                    platform::journal::PostInputMessage(handle, platform::WM_CHAR, static_cast<uint8_t>(ch),
                                                        1);
            break;
        }
        case ScriptCommand::Shot:
            // A failed shot does not end the pass or the script; later commands still run.
            if (!Shot(app, c.text, c.a)) succeeded = false;
            break;
        case ScriptCommand::Quit:
            PostClose(app);
            return;
        case ScriptCommand::PadTap:
            Pad(c);
            // If no pad is plugged in, nothing was pressed, so there is no release to wait for and
            // the script goes on in the same pass.
            if (!pendingPadButtons.empty()) {
                pollsAtPress = PollsNow(app);
                return;
            }
            break;
        case ScriptCommand::PadPlug:
        case ScriptCommand::PadUnplug:
        case ScriptCommand::PadDown:
        case ScriptCommand::PadUp:
        case ScriptCommand::PadAxis:
            Pad(c);
            break;
        }
    }
    // Reached once the list is used up. closePosted then makes later passes return early, so the
    // close is posted once. An empty script closes in the first pass that gets here, and a final
    // "wait 5" delays the close to the sixth.
    if (endWhenDone) PostClose(app);
}

} // namespace Vantor
