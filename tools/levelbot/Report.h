#pragma once
// What levelbot prints: warnings about the level, progress at least once a second and the result,
// as text lines for a person (on stderr, the result on stdout) or, with --json, as one JSON object
// per line on stdout for a program that runs the search in the background:
//   {"type":"warning","text":"..."}
//   {"type":"progress","scroll":X,"reach":R,"width":W,"deaths":D,"elapsed":S}
//   {"type":"result","finished":true|false,"level":N,"why":"...","reach":R,"deaths":D,
//    "deathsAt":[x,...],"playSeconds":S,"passes":P,"searchSeconds":S,"tries":T,"demo":"FILE",
//    "hardSpots":[{"x":X,"y":Y,"kind":"death"|"stepBack"},...]}
// Scroll positions and hard spots are in map pixels.

#include "tools/levelbot/Search.h"

#include <string>

namespace LevelBot {

void PrintWarning(const Settings& settings, const std::string& text);
void PrintProgress(const Settings& settings, int scroll, int reach, int deaths, double elapsed);
void PrintResult(const Settings& settings, const Outcome& outcome, double searchSeconds, const std::string& demo);
// Text as a JSON string (quoted, escaped).
std::string JsonString(const std::string& text);

} // namespace LevelBot
