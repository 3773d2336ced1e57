// Entry point of the game. The application object is a global, constructed during static
// initialisation (it registers itself as the service "Application"); main reads the options of a
// scripted run, finds the application, runs it and removes it again.
#include "framework/Environment.h"
#include "game/Automation.h"
#include "game/DemoSession.h"
#include "game/GSGame.h"
#include "game/HighScores.h"
#include "game/Trace.h"
#include "game/Vantor.h"
#include "platform/Arguments.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/Termination.h"
#include "platform/headless/HeadlessWindowControl.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The version the build and the package carry is the one the title shows.
static_assert(std::string_view(CVantor::kTitle) == std::string_view("Vantor " VANTOR_VERSION));

// The one application object of the program.
CVantor theVantor;

int main(int argc, char** argv) {
    // A closed terminal, kill or Ctrl+C closes the window: the normal shutdown saves the settings.
    platform::CatchTerminationRequests();
    // The arguments as UTF-8 (file names of scripts and traces), whatever the system passed.
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    std::vector<const char*> utf8Argv;
    for (const std::string& a : arguments)
        utf8Argv.push_back(a.c_str());
    utf8Argv.push_back(nullptr);

    Vantor::RunOptions options;
    std::string error;
    if (!Vantor::ParseRunOptions(static_cast<int>(arguments.size()), utf8Argv.data(), options, error)) {
        std::fprintf(stderr, "vantor: %s\n%s\n", error.c_str(), Vantor::RunUsage().c_str());
        return Vantor::kExitBadUsage;
    }
    if (options.help || options.version) {
        const std::string text = options.help ? Vantor::RunHelp() : std::string(CVantor::kTitle) + "\n";
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::vector<Vantor::ScriptCommand> commands;
    if (!options.script.empty() && !Vantor::LoadScript(options.script, commands, error)) {
        std::fprintf(stderr, "vantor: %s\n", error.c_str());
        return Vantor::kExitBadUsage;
    }
    // Beside a played demo a script may only look: wait and take shots.
    for (const Vantor::ScriptCommand& c : commands)
        if (!options.play.empty() && c.kind != Vantor::ScriptCommand::Wait &&
            c.kind != Vantor::ScriptCommand::Shot) {
            std::fprintf(stderr, "vantor: %s:%d: beside --play a script may only wait and take shots\n",
                         options.script.c_str(), c.line);
            return Vantor::kExitBadUsage;
        }
    if (!options.trace.empty() && !Vantor::Trace::Open(options.trace)) {
        std::fprintf(stderr, "vantor: cannot open the trace file %s\n", options.trace.c_str());
        return Vantor::kExitBadUsage;
    }

    if (options.headless) platform::SelectBackend(platform::Backend::Headless);
    Vantor::DemoSession demo;
    if (!options.play.empty() && !demo.BeginPlayback(options, error)) {
        std::fprintf(stderr, "vantor: %s\n", error.c_str());
        return Vantor::kExitBadUsage;
    }
    if (!options.record.empty() && !demo.BeginRecording(options, error)) {
        std::fprintf(stderr, "vantor: %s\n", error.c_str());
        return Vantor::kExitBadUsage;
    }
    // Scripted keys and buttons also reach the window as messages, as real ones would (on the SDL
    // backend too, where the devices add the scripted keyboard and mouse to the real ones).
    if (options.headless || !options.script.empty()) platform::headless::ConnectInputToWindow();
    if (options.dt > 0.0) platform::SetVirtualStep(options.dt);
    platform::SeedRandom(options.seed);
    CGSGame::startLevel = options.level;
    // A demo runs the same wherever it is played: the high-score table is not this user's then.
    if (!options.record.empty() || !options.play.empty()) Vantor::SetHighScoresDetached(true);

    std::vector<const char*> args;
    for (const std::string& a : options.frameworkArgs)
        args.push_back(a.c_str());
    Nuvo::Gamebase::Keystone::SetProcessCommandLine(
        Nuvo::Gamebase::Keystone::JoinArguments(static_cast<int>(args.size()), args.data()));

    std::unique_ptr<Vantor::ScriptRunner> runner;
    // A played demo brings its own input and its own end (a script beside it only takes shots).
    if (!options.script.empty() || options.headless)
        runner = std::make_unique<Vantor::ScriptRunner>(commands, options.headless && options.play.empty());

    Nuvo::Environment& env = Nuvo::Environment::Instance();
    auto* app = dynamic_cast<Nuvo::Gamebase::Keystone*>(env.GetService("Application"));
    if (app == nullptr) return 1;
    auto* game = dynamic_cast<CVantor*>(app);
    if (game != nullptr) {
        game->SetScript(runner.get());
        game->SetSkipUnseenFrames(options.headless && !options.drawAll);
        game->SetCommandLineFrameCap(options.fps);
        demo.Attach(*game);
    }
    app->Run();
    int demoResult = 0;
    if (game != nullptr) {
        game->SetScript(nullptr);
        if (!options.record.empty() && !demo.FinishRecording(*game, options.record, error)) {
            std::fprintf(stderr, "vantor: %s\n", error.c_str());
            demoResult = Vantor::kExitBadUsage;
        }
        if (!options.play.empty()) {
            std::string report;
            demoResult = demo.FinishPlayback(report);
            if (demoResult != 0)
                std::fprintf(stderr, "vantor: %s: %s\n", options.play.c_str(), report.c_str());
        }
        game->SetStartBindings(nullptr);
    }
    env.RemoveService("Application");
    Vantor::Trace::Close();

    if (app->StartupFailed()) return 1;
    if (demoResult != 0) return demoResult;
    if (runner && !runner->AllSucceeded()) return Vantor::kExitBadUsage;
    return 0;
}
