#pragma once
// The run trace (--trace FILE): one text line per notable happening, appended to the file and
// flushed at once, each starting with "frame=N" (the loop pass it happened in; 0 before the
// first pass):
//   frame=N state=NAME                   a state was pushed or changed to
//   frame=N event=SCORE p=P score=S      points P added, the score S after them
//   frame=N event=PLAYER_DIED
//   frame=N event=CHECKPOINT p=X
//   frame=N event=LEVEL_DONE level=L
//   frame=N event=WEAPON_UP p=W
//   frame=N event=SPEED_UP
//   frame=N level=L                      a level file was loaded for play
// Without an open trace every call does nothing.

#include "game/GameEvent.h"

#include <cstdint>
#include <string>

namespace Vantor::Trace {

// Opens the file for appending; false (nothing traced) when it cannot be opened.
bool Open(const std::string& path);
void Close();
bool IsOpen();
// Every line is also appended to `text` (null: no longer); a demo keeps its run's trace so.
void Capture(std::string* text);

// The loop pass that later lines belong to.
void SetFrame(long frame);
long Frame();

void State(const std::string& name);
// A game event as the play state handled it; `score` is the score after it, `level` the level
// number the event refers to (LEVEL_DONE: the level just finished).
void GameEvent(const tGameEvent& event, uint32_t score, int level);
void Level(int level);

// The line a call above writes, without the file (for tests and for reading traces back).
std::string FormatGameEvent(long frame, const tGameEvent& event, uint32_t score, int level);

} // namespace Vantor::Trace
