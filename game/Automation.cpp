#include "game/Automation.h"

#include "Common/Grafik/GFXPage.h"
#include "framework/FileStream.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "input/KeyNames.h"
#include "platform/InputJournal.h"
#include "platform/PngFile.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/HeadlessWindowControl.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace Vantor {

namespace {

bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0';
}

bool ParseInt(const std::string& text, long& value) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(i == 0 && text[i] == '-')) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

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
    return (code >= 1 && code <= Strata::KEY_LAST_KEYBOARD) ||
           (code >= Strata::KEY_MOUSE_BUTTON_LEFT && code <= Strata::KEY_MOUSE_BUTTON_MIDDLE) ||
           code == Strata::KEY_WHEEL_UP || code == Strata::KEY_WHEEL_DOWN;
}

} // namespace

// ---- options ----

std::string RunUsage() {
    return "usage: vantor [-f|-w] [--headless] [--dt SECONDS] [--seed N] [--script FILE] [--trace FILE]\n"
           "              [--level N] [--record DEMO] [--play DEMO [--fast]]";
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
    options = RunOptions();
    if (argc > 0 && argv[0] != nullptr) options.frameworkArgs.push_back(argv[0]);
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
        } else if (arg == "--dt") {
            if (!value(i, arg, v)) return false;
            double dt = 0;
            if (!ParseNumber(v, dt) || !(dt > 0.0) || dt > 10.0) {
                error = "--dt needs a number of seconds above 0 and at most 10, not \"" + v + "\"";
                return false;
            }
            options.dt = dt;
            options.dtGiven = true;
        } else if (arg == "--seed") {
            if (!value(i, arg, v)) return false;
            long seed = 0;
            if (!ParseInt(v, seed) || seed < 0 || seed > 0xFFFFFFFFL) {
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
        } else if (arg == "--record") {
            if (!value(i, arg, v)) return false;
            options.record = v;
        } else if (arg == "--play") {
            if (!value(i, arg, v)) return false;
            options.play = v;
        } else if (arg == "--level") {
            if (!value(i, arg, v)) return false;
            long level = 0;
            if (!ParseInt(v, level) || level < 1 || level > 4) {
                error = "--level needs a level number from 1 to 4, not \"" + v + "\"";
                return false;
            }
            options.level = static_cast<int>(level);
            options.levelGiven = true;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option " + arg;
            return false;
        } else {
            // The framework's own switches (-f, -w, /f, /w) and anything it may look at.
            options.frameworkArgs.push_back(arg);
        }
    }
    if (options.fast && options.play.empty()) {
        error = "--fast only goes with --play";
        return false;
    }
    if (!options.play.empty()) {
        // A demo brings its own input, clock, seed and switches.
        const char* clash = !options.record.empty() ? "--record"
                            : options.dtGiven         ? "--dt"
                            : options.seedGiven       ? "--seed"
                            : options.levelGiven      ? "--level"
                            : options.frameworkArgs.size() > 1 ? "a framework switch"
                                                               : nullptr;
        if (clash != nullptr) {
            error = std::string("--play cannot be combined with ") + clash + " (the demo fixes it)";
            return false;
        }
    }
    if (options.headless && !options.dtGiven) options.dt = 0.01;
    return true;
}

// ---- scripts ----

int ScriptKeyCode(const std::string& key) {
    if (key.empty()) return -1;
    const int named = Strata::FindKeyCode(key);
    if (named >= 0) return named;
    long code = 0;
    if (key.size() >= 2 && ParseInt(key, code) && key[0] != '-' && code >= 0 && code < Strata::KEY_CODE_COUNT)
        return static_cast<int>(code);
    return -1;
}

bool ParseScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                 std::string& error) {
    commands.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = fileName + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = raw;
        const size_t hash = line.find('#');
        // A text command keeps its '#' characters: it types whatever follows it.
        const std::string head = Lower(Trim(line.substr(0, line.find_first_of(" \t"))));
        if (head != "text" && hash != std::string::npos) line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;
        const size_t split = line.find_first_of(" \t");
        const std::string word = Lower(line.substr(0, split));
        const std::string rest = split == std::string::npos ? "" : Trim(line.substr(split));
        ScriptCommand c;
        c.line = lineNumber;
        if (word == "wait") {
            long n = 0;
            if (!ParseInt(rest, n) || n < 0 || n > INT_MAX)
                return fail("wait needs a number of passes, not \"" + rest + "\"");
            c.kind = ScriptCommand::Wait;
            c.a = static_cast<int>(n);
        } else if (word == "down" || word == "up" || word == "tap") {
            const int code = ScriptKeyCode(rest);
            if (code < 0) return fail("unknown key \"" + rest + "\"");
            if (!Producible(code)) return fail("key " + std::to_string(code) + " cannot be scripted");
            c.kind = word == "down" ? ScriptCommand::Down
                     : word == "up" ? ScriptCommand::Up
                                    : ScriptCommand::Tap;
            c.a = code;
        } else if (word == "mouse") {
            std::istringstream args(rest);
            std::string xs, ys, extra;
            args >> xs >> ys >> extra;
            long x = 0, y = 0;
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
            c.a = button == "left" ? 0 : 1;
        } else if (word == "text") {
            if (rest.empty()) return fail("text needs the characters to type");
            c.kind = ScriptCommand::Text;
            c.text = rest;
        } else if (word == "shot") {
            if (rest.empty()) return fail("shot needs a file name");
            c.kind = ScriptCommand::Shot;
            c.text = rest;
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
    const int64_t size = file.GetSize();
    // A script is a short text; anything huge is not one.
    if (size < 0 || size > 16 * 1024 * 1024) {
        file.Close();
        error = fileName + ": not a script (too large)";
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    const int64_t got = size > 0 ? file.Read(text.data(), size) : 0;
    file.Close();
    if (got != size) {
        error = fileName + ": cannot read the script";
        return false;
    }
    return ParseScript(text, fileName, commands, error);
}

// ---- the runner ----

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> cmds, bool endWhenDone_)
    : commands(std::move(cmds)), endWhenDone(endWhenDone_) {}

void ScriptRunner::SetKey(int code, bool down) {
    using namespace platform::headless;
    if (code >= Strata::KEY_MOUSE_BUTTON_LEFT && code <= Strata::KEY_MOUSE_BUTTON_MIDDLE) {
        SetMouseButton(code - Strata::KEY_MOUSE_BUTTON_LEFT, down);
    } else if (code == Strata::KEY_WHEEL_UP || code == Strata::KEY_WHEEL_DOWN) {
        if (down) TurnWheel(code == Strata::KEY_WHEEL_UP ? 1 : -1);
    } else {
        platform::headless::SetKey(static_cast<uint32_t>(code), down);
    }
}

void ScriptRunner::ReleasePending() {
    for (int code : pendingKeys)
        SetKey(code, false);
    for (int button : pendingButtons)
        platform::headless::SetMouseButton(button, false);
    pendingKeys.clear();
    pendingButtons.clear();
}

void ScriptRunner::PostClose(CVantor& app) {
    closePosted = true;
    passesSinceClose = 0;
    platform::WindowHandle handle = app.GetWindowHandle();
    if (handle != nullptr && platform::GetWindow().IsWindow(handle))
        platform::journal::PostInputMessage(handle, platform::WM_CLOSE, 0, 0);
    else
        app.Quit();
}

bool ScriptRunner::Shot(CVantor& app, const std::string& file) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!app.LastFrame(pixels, width, height)) {
        std::fprintf(stderr, "vantor: shot %s: no page has been drawn\n", file.c_str());
        return false;
    }
    std::string why;
    if (!platform::WritePng(file, pixels.data(), width, height, &why)) {
        std::fprintf(stderr, "vantor: shot %s: %s\n", file.c_str(), why.c_str());
        return false;
    }
    return true;
}

void ScriptRunner::OnPass(CVantor& app) {
    if (!pendingKeys.empty() || !pendingButtons.empty()) {
        // A tap or click: up for this whole pass, so that the release is seen before anything
        // else happens (a second tap of the same key is then a second press).
        ReleasePending();
        return;
    }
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
        const ScriptCommand& c = commands[next++];
        switch (c.kind) {
        case ScriptCommand::Wait:
            if (c.a > 0) {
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
            SetKey(c.a, true);
            pendingKeys.push_back(c.a);
            return;
        case ScriptCommand::Mouse: {
            int x = c.a, y = c.b;
            app.PageToClient(x, y);
            platform::headless::SetMouse(x, y);
            break;
        }
        case ScriptCommand::Click:
            platform::headless::SetMouseButton(c.a, true);
            pendingButtons.push_back(c.a);
            return;
        case ScriptCommand::Text: {
            // Character messages, one per byte, as typing produces them (on either backend).
            platform::WindowHandle handle = app.GetWindowHandle();
            if (handle != nullptr && platform::GetWindow().IsWindow(handle))
                for (char ch : c.text)
                    platform::journal::PostInputMessage(handle, platform::WM_CHAR, static_cast<uint8_t>(ch),
                                                        1);
            break;
        }
        case ScriptCommand::Shot:
            if (!Shot(app, c.text)) succeeded = false;
            break;
        case ScriptCommand::Quit:
            PostClose(app);
            return;
        }
    }
    if (endWhenDone) PostClose(app);
}

} // namespace Vantor
