#pragma once
// The unit types by name: the class each type code creates (the name the level text uses), the
// short name the editor shows, whether a designer places it in a level, and what its four extra
// fields mean. One table for the editor, the level text tool and anything else that names types.
// It depends on nothing else of the game, so tools link it alone.

#include <cstdint>
#include <string>

namespace Vantor {

struct tUnitTypeInfo {
    const char* className; // "CEBird"; null for codes that create no unit
    const char* name;      // "BIRD": what the editor shows
    bool levelUnit;        // a designer places it (enemies, bosses, checkpoints, pickups)
    const char* extra[4];  // meaning of extra1..extra4, "" where the class reads none
};

constexpr int kUnitTypeCount = 25; // type codes 0 to 24

// The entry of a type code, or null outside 0 to 24 and for codes that create no unit.
const tUnitTypeInfo* UnitTypeInfo(int32_t type);
// The class name of a type code ("CEnemy"), or the number for codes without a class.
std::string UnitClassName(int32_t type);
// The short name of a type code ("ENEMY"), or "NONE" for codes without a class.
std::string UnitShortName(int32_t type);
// The type code of a class name; -1 when no class has that name.
int32_t UnitTypeByClassName(const std::string& className);

} // namespace Vantor
