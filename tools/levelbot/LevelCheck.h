#pragma once
// Checks a level before it is searched, for mistakes that make a search pointless or misleading:
// a ship placed in the level (the game places its own) or a ship start inside a wall, units
// outside the map, no boss or two bosses of one kind, checkpoints the scroll never reaches.

#include <string>
#include <vector>

class CLevel;

namespace LevelBot {

// One line per problem found, empty when none.
std::vector<std::string> CheckLevel(const CLevel& level);

} // namespace LevelBot
