#pragma once
// The attract mode: after a while without input on the title screen the game shows itself. It
// plays the shipped demos (data/demos/level1.demo ... level4.demo) in turn, in the game's own
// window, at the pace they were recorded with and with the music of play, and shows the
// high-score table between them. Any key, click or pad button returns to the title at once, and
// that press does not act there.
//
// A demo drives the whole program as --play does: the input journal plays its input, the clock
// follows its frame times, and the game starts over from the title with the demo's seed, start
// level and bindings, and the high-score table detached as for any demo. No file is written, and
// afterwards the player's bindings, clock and settings are as before. A demo that no longer
// matches the level files (an edited level), that cannot be read, or that would open the editor
// is left out without a word on screen (a line in the log says why).
//
// Not while a demo is being recorded or played from the command line (they own the journal).

#include <string>

class CVantor;

namespace Vantor::Attract {

constexpr float kIdleSeconds = 30.0f;  // on the title without input
constexpr float kTableSeconds = 8.0f;  // the table between two demos
constexpr int kDemoCount = 4;

// The attract mode can start now.
bool Available();
// The attract cycle runs (a demo or the table between demos).
bool Active();
// A demo of the cycle is playing.
bool PlayingDemo();

// From the title: the cycle starts with the next demo at the start of the next loop pass.
void Begin();
// The table in the cycle, shown for `shown` seconds: any input returns to the title, and after
// a while the next demo follows.
void UpdateTable(CVantor& app, float shown);
// At the start of every loop pass, before the journal's: demos start and end here, at a pass
// boundary, as a played demo's run starts.
void OnPassStart(CVantor& app);
// The played run asks to end the program (the menu's Escape or QUIT): the demo ends instead.
void DemoQuits();
// The program ends: a playing demo is stopped and the player's input put back (so the bindings
// written to settings.ini are the player's); no state is pushed.
void Stop(CVantor& app);

// The run the editor's level check found: the demo `path` plays once, in the same way, with level
// `number` read from `levelFile` (the copy of the level the demo was made with); at its end or at
// any key the state `back` is entered. False with the reason when it cannot be played now.
bool PlayCheckRun(const std::string& path, int number, const std::string& levelFile, const std::string& back,
                  std::string& why);
// A run of the editor's check is being shown.
bool PlayingCheckRun();
// The editor was entered at the end of a check run: keys held since then are no presses for it.
bool TakeReturnedFromCheckRun();

// The title was entered from the attract mode: keys held since then are no presses for it.
bool TakeReturnedToTitle();

} // namespace Vantor::Attract
