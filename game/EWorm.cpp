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
    CEBossHeart* heart = dynamic_cast<CEBossHeart*>(parent);
    if (finished == segmentCount) {
        if (heart) {
            // The run is over: hand the worm and its segments back to the heart.
            heart->activeWorm = nullptr;
            for (CESatellite* seg : segments) {
                seg->noCollide = true;
                if (!seg->remove) seg->detach = true; // a removed one is deleted by the world instead
            }
            detach = true;
        } else {
            // Nobody to hand it back to (a worm placed on its own, or its heart is gone): it ends.
            RemoveWithSegments();
        }
    }

    CUnit::Update(level, dt);
    // A heart's worm comes back by its course even from off the screen; only a free one leaves.
    if (!heart && !detach) {
        LeaveScreenTest(level);
        if (remove) RemoveWithSegments();
    }
}

void CEWorm::RemoveWithSegments() {
    remove = true;
    for (CESatellite* seg : segments)
        seg->remove = true;
}

void CEWorm::ForgetUnit(const CUnit* gone) {
    auto it = std::find(segments.begin(), segments.end(), gone);
    if (it != segments.end()) {
        segments.erase(it);
        segmentCount -= 1;
    }
    if (gone != parent || !parent) return;
    // The heart is deleted. While the worm runs the world owns it and it simply runs on; if it
    // was just being handed back, the world must delete it instead, with its segments.
    if (detach) {
        if (CEBossHeart* heart = dynamic_cast<CEBossHeart*>(parent))
            for (CEWorm*& worm : heart->worms)
                if (worm == this) worm = nullptr; // so the heart does not delete it as well
        detach = false;
        remove = true;
        for (auto s = segments.begin(); s != segments.end();) {
            CESatellite* seg = *s;
            if (seg->detach) {
                // Still in the world's list: the world deletes it.
                seg->detach = false;
                seg->remove = true;
                seg->parent = nullptr;
                ++s;
            } else {
                // Already out of the world's list: nobody else holds it.
                delete seg;
                s = segments.erase(s);
                segmentCount -= 1;
            }
        }
    }
    parent = nullptr;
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
