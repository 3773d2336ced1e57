/*
 * Maps unit type codes to class names, display names and editor field hints, and class names back
 * to codes. The table is indexed directly by code, so its rows must stay in the order of
 * CUnit::Type, including the empty rows that hold places 14 to 16. The lookups by code go through
 * UnitTypeInfo, which treats those rows like codes outside the table.
 */
#include "game/UnitNames.h"

namespace Vantor {

namespace {

// Indexed by type code. The extra-field texts follow what each class's Init and Update read.
const tUnitTypeInfo kTypes[kUnitTypeCount] = {
    {"CPlayer", "SHIP", false, {"", "", "", ""}},
    {"CShot", "SHOT", false, {"", "", "", ""}},
    {"CEShot", "ENEMY SHOT", false, {"", "", "", ""}},
    {"CEnemy", "ENEMY", true, {"", "1 SLOW", "", ""}},
    {"CExplosion", "EXPLOSION", false, {"", "", "", ""}},
    {"CExtra", "PICKUP", true, {"", "", "", ""}},
    {"CESwirl", "SWIRL", true, {"", "", "", ""}},
    {"CEArtillery", "ARTILLERY", true, {"", "", "", ""}},
    {"CEAsteroid", "ASTEROID", true, {"", "DRIFT X", "DRIFT Y", "SIZE 0-1 2STILL"}},
    {"CEBird", "BIRD", true, {"KIND 0-6", "0 FIRES 1-2 NOT", "TILES LEFT", ""}},
    {"CEBorg", "BORG", true, {"0 WALKS", "", "", ""}},
    {"CESatellite", "SATELLITE", true, {"LOOK 0-3", "PATH 0-5", "FIRE 0.1S 1NO", ""}},
    {"CETurret", "TURRET", true, {"QUADRANT 0-3", "", "", ""}},
    {"CEBoss1head", "BOSS HEAD", true, {"", "", "", ""}},
    {nullptr, "NONE", false, {"", "", "", ""}},
    {nullptr, "NONE", false, {"", "", "", ""}},
    {nullptr, "NONE", false, {"", "", "", ""}},
    {"CSaveSpot", "CHECKPOINT", true, {"", "", "", ""}},
    {"CEBrain", "BRAIN", true, {"", "", "", ""}},
    {"CEMissile", "MISSILE", true, {"KIND 0-3", "", "", ""}},
    {"CEAmoeba", "AMOEBA", true, {"KIND 0-4", "", "", ""}},
    {"CETooth", "TOOTH", true, {"KIND 0-3", "PHASE 1/4", "", ""}},
    {"CEBossHeart", "BOSS HEART", true, {"", "", "", ""}},
    {"CEWorm", "WORM", true, {"", "", "", ""}},
    {"CEBossEye", "BOSS EYE", true, {"", "", "", ""}},
};

} // namespace

// The range is tested before the row is read, so any integer may be passed.
const tUnitTypeInfo* UnitTypeInfo(int32_t type) {
    if (type < 0 || type >= kUnitTypeCount || kTypes[type].className == nullptr) return nullptr;
    return &kTypes[type];
}

// Falls back to the number as text: 17 gives "CSaveSpot", 15 gives "15".
std::string UnitClassName(int32_t type) {
    const tUnitTypeInfo* info = UnitTypeInfo(type);
    return info != nullptr ? std::string(info->className) : std::to_string(type);
}

std::string UnitShortName(int32_t type) {
    const tUnitTypeInfo* info = UnitTypeInfo(type);
    return info != nullptr ? std::string(info->name) : std::string("NONE");
}

// Searches the table for an exact, case-sensitive match. Number texts from UnitClassName are not
// turned back: "15" gives -1. Rows without a class are skipped first, since a std::string must not
// be compared with a null pointer.
int32_t UnitTypeByClassName(const std::string& className) {
    for (int32_t type = 0; type < kUnitTypeCount; ++type)
        if (kTypes[type].className != nullptr && className == kTypes[type].className) return type;
    return -1;
}

} // namespace Vantor
