#pragma once
// The heart: an invulnerable boss that sends out its four worms one at a time, picked at random.
// It is beaten by destroying every segment of every worm; it dies when its last worm is deleted.
//
// Ownership of a worm alternates: while it runs, the worm and its segments are in the world's list
// and the world owns them; after a run they are detached and the heart owns them again until it
// launches the worm once more or is deleted itself.

#include "game/Unit.h"

class CEWorm;

class CEBossHeart : public CUnit {
  public:
    static constexpr int kWormCount = 4;
    static constexpr int kSegmentsPerWorm = 20;

    float approach = 0;
    CEWorm* worms[kWormCount] = {}; // owned while they are not running
    CEWorm* activeWorm = nullptr;   // not owned: the worm currently out

    CEBossHeart();
    ~CEBossHeart() override;
    void Init() override {}
    void OnSpawn(CLevel* level) override;
    void Update(CLevel* level, float dt) override;
    bool OnDestroyed(CLevel*) override { return true; }
    void OnChildRemoved(CUnit* child) override;
    void ForgetUnit(const CUnit* gone) override;

  private:
    void Launch(CLevel* level);
    // True while a slot still holds a worm.
    bool HasWorms() const;
};
