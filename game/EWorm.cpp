#include "game/EWorm.h"

#include "game/EBossHeart.h"
#include "game/ESatellite.h"
#include "game/Level.h"

#include <algorithm>
#include <cmath>

CEWorm::CEWorm() {
    type = TYPE_EWORM;
    sprite = 27;
    noCollide = true;
}

CEWorm::~CEWorm() = default;

void CEWorm::Init() {
    // The course, offset and speed are given by the heart that builds the worm.
}

CESatellite* CEWorm::AddSegment() {
    CESatellite* seg = new CESatellite();
    seg->extra1 = 2;  // the segment picture
    seg->extra2 = 5;  // mode 6: stands where the worm puts it
    seg->extra3 = -1; // never fires
    seg->noCollide = true;
    seg->x = offsetX;
    seg->y = offsetY;
    seg->parent = this;
    seg->Init();
    segments.push_back(seg);
    segmentCount += 1;
    return seg;
}

void CEWorm::Update(CLevel* level, float dt) {
    progress += speed * dt;

    int k = 0;
    for (CESatellite* seg : segments) {
        float s = progress - kSpacing * static_cast<float>(k++);
        if (seg->segmentFlag) {
            seg->flags |= kReached;
            seg->noCollide = true;
        } else if (seg->remove) {
            continue;
        } else if (s >= 0) {
            seg->flags |= kReached;
            seg->noCollide = false;
            float px = std::trunc(x), py = std::trunc(y), acc = 0;
            bool placed = false;
            for (const tStep& step : path) {
                float dx = static_cast<float>(step.dx), dy = static_cast<float>(step.dy);
                float len = std::sqrt(dx * dx + dy * dy);
                if (acc + len > s) {
                    seg->x = px + dx * (s - acc) / len;
                    seg->y = py + dy * (s - acc) / len;
                    placed = true;
                    break;
                }
                px += dx;
                py += dy;
                acc += len;
            }
            if (!placed) seg->noCollide = true; // it has left the course
        }
        // else: not out yet, it stays hidden where it is
    }

    int finished = 0;
    for (const CESatellite* seg : segments)
        finished += (seg->flags & kReached) && seg->noCollide;
    if (finished == segmentCount) {
        // The run is over: hand the worm and its segments back to the heart.
        if (CEBossHeart* heart = dynamic_cast<CEBossHeart*>(parent)) heart->activeWorm = nullptr;
        for (CESatellite* seg : segments) {
            seg->noCollide = true;
            if (!seg->remove) seg->detach = true; // a removed one is deleted by the world instead
        }
        detach = true;
    }

    CUnit::Update(level, dt);
    LeaveScreenTest(level);
}

void CEWorm::OnChildRemoved(CUnit* child) {
    auto it = std::find(segments.begin(), segments.end(), child);
    if (it == segments.end()) return;

    if (child->remove) {
        // The world is deleting this segment: forget it so nobody touches it again.
        segments.erase(it);
        segmentCount -= 1;
    } else {
        // A killing hit: the segment survives, but is destroyed for the worm from now on.
        if (child->segmentFlag) return;
        child->segmentFlag = true;
        child->noCollide = true;
    }

    bool allDestroyed = std::all_of(segments.begin(), segments.end(),
                                    [](const CESatellite* seg) { return seg->segmentFlag; });
    if (allDestroyed) {
        for (CESatellite* seg : segments)
            seg->remove = true;
        remove = true;
    }
}
