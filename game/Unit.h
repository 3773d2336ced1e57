#pragma once
// The base of everything on the play field: the ship, shots, enemies, pickups, explosions and
// checkpoints. The world (CLevel) owns the units and calls the virtual operations below.

#include <cstdint>

namespace Nuvo::Graphic {
class GFXPage;
}

class CLevel;

// A box of page pixels: left and top inclusive, right and bottom exclusive.
struct tHitBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class CUnit {
  public:
    // Unit type ids (the level file's type codes).
    enum Type : int32_t {
        TYPE_PLAYER = 0,
        TYPE_SHOT = 1,
        TYPE_ESHOT = 2,
        TYPE_ENEMY = 3,
        TYPE_EXPLOSION = 4,
        TYPE_EXTRA = 5,
        TYPE_ESWIRL = 6,
        TYPE_EARTILLERY = 7,
        TYPE_EASTEROID = 8,
        TYPE_EBIRD = 9,
        TYPE_EBORG = 10,
        TYPE_ESATELLITE = 11,
        TYPE_ETURRET = 12,
        TYPE_EBOSS1HEAD = 13,
        TYPE_SAVESPOT = 17,
        TYPE_EBRAIN = 18,
        TYPE_EMISSILE = 19,
        TYPE_EAMOEBA = 20,
        TYPE_ETOOTH = 21,
        TYPE_EBOSSHEART = 22,
        TYPE_EWORM = 23,
        TYPE_EBOSSEYE = 24,
    };

    // Bits of `flags`.
    enum Flags : uint32_t {
        HoldScroll = 1,  // the world does not scroll while the unit is alive
        Boss = 2,        // spawning starts the boss music; its death completes the level
        BehindTiles = 4, // drawn between the background and the foreground tiles
    };

    int32_t type = -1;
    float x = 0;
    float y = 0;
    float vx = 0;
    float vy = 0;
    bool remove = false;
    bool invulnerable = false;
    bool noCollide = false;
    bool circleHit = false;
    bool segmentFlag = false;
    bool hidden = false;
    bool detach = false;
    float radius = 0;
    int32_t startX = 0;
    float lifeTime = 0;
    tHitBox hitBox{0, 0, 10, 10};
    float age = 0;
    int32_t hp = 1;
    int32_t group = 0;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
    int32_t extra3 = 0;
    int32_t extra4 = 0;
    int32_t pickup = 0;
    uint32_t flags = 0;
    bool scrollsWithScreen = false;
    int32_t sprite = 0;
    CUnit* parent = nullptr;

    CUnit() = default;
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;
    virtual ~CUnit() = default;

    // Draws sprite section `sprite` centred on the unit.
    virtual void Draw(CLevel* level, Nuvo::Graphic::GFXPage* page);
    // Advances `age` and counts down `lifeTime`.
    virtual void Update(CLevel* level, float dt);
    // Derives sprite, box and variant from the level-file parameters.
    virtual void Init() {}
    virtual void OnSpawn(CLevel*) {}
    virtual void OnHit(CLevel*, CUnit*) {}
    // Asked when a hit would bring `hp` to zero; false keeps the unit alive with its `hp`.
    virtual bool OnDestroyed(CLevel*) { return true; }
    virtual void OnChildRemoved(CUnit*) {}
    // Told by the world just before it deletes `gone`: a unit that keeps a pointer to it drops it.
    virtual void ForgetUnit(const CUnit* gone) {
        if (parent == gone) parent = nullptr;
    }

    // The hit box in world pixels, centred on the unit.
    tHitBox GetHitBox() const;
    // A position as whole pixels, held within a range that later sums cannot overflow.
    static int32_t Pixel(float v);
    // How far from the origin a position read from a file may lie.
    static constexpr float kMaxPosition = 1.0e6f;

    // Sets `remove` once the unit has left the screen to the left.
    void LeaveScreenTest(const CLevel* level);
    // Draws sprite section `section` centred on the unit.
    void DrawSection(const CLevel* level, Nuvo::Graphic::GFXPage* page, int section) const;
};

// The unit factory: a new unit of the given type id, or null for ids that make none.
CUnit* CreateUnit(int type);
