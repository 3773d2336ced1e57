// The unit factory: turns a unit type id (the level file's type code) into a new unit.

#include "game/EAmoeba.h"
#include "game/EArtillery.h"
#include "game/EAsteroid.h"
#include "game/EBird.h"
#include "game/EBorg.h"
#include "game/EBoss1head.h"
#include "game/EBossEye.h"
#include "game/EBossHeart.h"
#include "game/EBrain.h"
#include "game/EMissile.h"
#include "game/ESatellite.h"
#include "game/EShot.h"
#include "game/ESwirl.h"
#include "game/ETooth.h"
#include "game/ETurret.h"
#include "game/EWorm.h"
#include "game/Enemy.h"
#include "game/Explosion.h"
#include "game/Extra.h"
#include "game/Player.h"
#include "game/SaveSpot.h"
#include "game/Shot.h"

// Runs only the constructor chosen by the type code. Position and the extra fields are not set
// here, and neither Init nor OnSpawn is called, so a caller that loads a unit from a record has to
// fill in the fields before calling Init. The caller receives a raw pointer it must hand on or
// delete, and has to check for null first. A new type needs a case here as well as its enum value
// and its row in the type name table.
CUnit* CreateUnit(int type) {
    switch (type) {
    case CUnit::TYPE_PLAYER:
        return new CPlayer();
    case CUnit::TYPE_SHOT:
        // A type code carries no velocity, so the shot gets the constructor's default values;
        // CPlayer::Fire creates its shots directly to give each its own.
        return new CShot(100, 0);
    case CUnit::TYPE_ESHOT:
        return new CEShot(30);
    case CUnit::TYPE_ENEMY:
        return new CEnemy();
    case CUnit::TYPE_EXPLOSION:
        return new CExplosion();
    case CUnit::TYPE_EXTRA:
        return new CExtra();
    case CUnit::TYPE_ESWIRL:
        return new CESwirl();
    case CUnit::TYPE_EARTILLERY:
        return new CEArtillery();
    case CUnit::TYPE_EASTEROID:
        return new CEAsteroid();
    case CUnit::TYPE_EBIRD:
        return new CEBird();
    case CUnit::TYPE_EBORG:
        return new CEBorg();
    case CUnit::TYPE_ESATELLITE:
        return new CESatellite();
    case CUnit::TYPE_ETURRET:
        return new CETurret();
    case CUnit::TYPE_SAVESPOT:
        return new CSaveSpot();
    case CUnit::TYPE_EMISSILE:
        return new CEMissile();
    case CUnit::TYPE_EAMOEBA:
        return new CEAmoeba();
    case CUnit::TYPE_ETOOTH:
        return new CETooth();
    case CUnit::TYPE_EBOSS1HEAD:
        return new CEBoss1head();
    case CUnit::TYPE_EBRAIN:
        return new CEBrain();
    case CUnit::TYPE_EBOSSHEART:
        return new CEBossHeart();
    case CUnit::TYPE_EWORM:
        return new CEWorm();
    case CUnit::TYPE_EBOSSEYE:
        return new CEBossEye();
    default:
        return nullptr; // 14, 15, 16 and unknown ids make no unit
    }
}
