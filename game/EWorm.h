#pragma once
// A worm of the heart: a chain of satellite segments that crawls along a fixed course away from the
// heart and back. While it runs, the worm and its segments live in the world's list; after a run
// they are handed back (detached) to the heart, which owns them until it launches the worm again.
// A segment takes ten hits and then stays destroyed; when every segment is destroyed the worm and
// its segments are removed for good.

#include "game/Unit.h"

#include <vector>

class CESatellite;

class CEWorm : public CUnit {
  public:
    struct tStep {
        int32_t dx;
        int32_t dy;
    };

    std::vector<CESatellite*> segments; // not owned (the world or the heart holds them)
    int32_t segmentCount = 0;
    std::vector<tStep> path; // the course, as steps from the start point
    float speed = 70;
    float progress = 0; // distance the head has travelled along the path
    float offsetX = 0;  // start point relative to the heart
    float offsetY = 0;

    // Bit of a segment's flags: the segment has come out on the course during this run.
    static constexpr uint32_t kReached = 0x80000000u;
    // Distance between two segments along the course, in pixels.
    static constexpr float kSpacing = 7;

    CEWorm();
    ~CEWorm() override; // the segments are not deleted here: whoever holds them does that
    void Init() override;
    void Update(CLevel* level, float dt) override;
    bool OnDestroyed(CLevel*) override { return true; }
    void OnChildRemoved(CUnit* child) override;
    void ForgetUnit(const CUnit* gone) override;

    // Creates one body segment at the start offset and appends it to `segments`.
    CESatellite* AddSegment();

  private:
    // Ends the worm for good: the world deletes it and its segments.
    void RemoveWithSegments();
};
