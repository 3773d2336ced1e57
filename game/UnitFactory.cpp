// The unit factory: turns a unit type id (the level file's type code) into a new unit.

#include "game/EAmoeba.h"
#include "game/EArtillery.h"
#include "game/EAsteroid.h"
#include "game/EBird.h"
#include "game/EBorg.h"
#include "game/EMissile.h"
#include "game/ESatellite.h"
#include "game/EShot.h"
#include "game/ESwirl.h"
#include "game/ETooth.h"
#include "game/ETurret.h"
#include "game/Enemy.h"
#include "game/Explosion.h"
#include "game/Extra.h"
#include "game/Player.h"
#include "game/SaveSpot.h"
#include "game/Shot.h"

// The boss classes are created once their files are part of the game.
#if __has_include("game/EBoss1head.h")
#include "game/EBoss1head.h"
#define VANTOR_HAVE_EBOSS1HEAD 1
#endif
#if __has_include("game/EBrain.h")
#include "game/EBrain.h"
#define VANTOR_HAVE_EBRAIN 1
#endif
#if __has_include("game/EBossHeart.h")
#include "game/EBossHeart.h"
#define VANTOR_HAVE_EBOSSHEART 1
#endif
#if __has_include("game/EWorm.h")
#include "game/EWorm.h"
#define VANTOR_HAVE_EWORM 1
#endif
#if __has_include("game/EBossEye.h")
#include "game/EBossEye.h"
#define VANTOR_HAVE_EBOSSEYE 1
#endif

CUnit* CreateUnit(int type) {
    switch (type) {
    case CUnit::TYPE_PLAYER:
        return new CPlayer();
    case CUnit::TYPE_SHOT:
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
#ifdef VANTOR_HAVE_EBOSS1HEAD
    case CUnit::TYPE_EBOSS1HEAD:
        return new CEBoss1head();
#endif
#ifdef VANTOR_HAVE_EBRAIN
    case CUnit::TYPE_EBRAIN:
        return new CEBrain();
#endif
#ifdef VANTOR_HAVE_EBOSSHEART
    case CUnit::TYPE_EBOSSHEART:
        return new CEBossHeart();
#endif
#ifdef VANTOR_HAVE_EWORM
    case CUnit::TYPE_EWORM:
        return new CEWorm();
#endif
#ifdef VANTOR_HAVE_EBOSSEYE
    case CUnit::TYPE_EBOSSEYE:
        return new CEBossEye();
#endif
    default:
        return nullptr; // 14, 15, 16 and unknown ids make no unit
    }
}
