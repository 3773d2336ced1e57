/*
 * Runs one level frame by frame and manages the lifetime of its units. Units wait in pendingUnits
 * with a start position; Restart drops those already passed, and Update moves the others into
 * units as scrollX reaches them. Each Update scrolls, spawns, updates and deletes units, then
 * tests contacts. HandleContact marks losers with remove, and the next frame's unit pass deletes
 * them, so pointers and list iterators stay valid while pairs are compared. Restart comes before
 * play because it fills groupCounts, without which grouped units drop no pickup.
 */
#include "game/Level.h"

#include "game/EBossEye.h"
#include "game/EShot.h"
#include "game/Explosion.h"
#include "game/Extra.h"
#include "game/GameData.h"
#include "game/Player.h"

#include <algorithm>
#include <cmath>

namespace {

// Without a host the sound is skipped, so the level logic also runs with no sound output attached.
void PlayGameSound(Vantor::GameSound sound) {
    if (Vantor::IGameHost* host = GameData().host) host->PlaySound(sound);
}

// The unit the boss eye keeps as its companion (its lid).
CUnit* EyeCompanion(CUnit* eye) {
    if (CEBossEye* e = dynamic_cast<CEBossEye*>(eye)) return e->lid;
    return nullptr;
}

// Three sprites start the music without the Boss flag, but only the flag makes Update end the
// level when the unit is removed.
bool StartsBossMusic(const CUnit* u) {
    return (u->flags & CUnit::Boss) != 0 || u->sprite == 33 || u->sprite == 58 || u->sprite == 69;
}

} // namespace

void CLevel::SendGameEvent(int32_t type, int32_t p1) {
    Vantor::tGameEvent ev;
    ev.type = type;
    ev.p1 = p1;
    GameData().events.SendEvent(ev);
}

// HandleContact asks this both for player shots and for the ship, so an enemy type missing from
// the switch is passed through by both unless it is handled there by name.
bool CLevel::IsEnemyKind(const CUnit* u) {
    switch (u->type) {
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        return true;
    case 24:
        return u->sprite != 70; // the eye's lid is not hit by player shots
    default:
        return false;
    }
}

// The copied pointers, player included, stay valid only as long as the source keeps those units
// alive.
CLevel::CLevel(const CLevel& other)
    : TileLayer2D<int>(other), units(other.units), pendingUnits(other.pendingUnits),
      groupCounts(other.groupCounts), scrollX(other.scrollX), player(other.player),
      scrollBlockers(other.scrollBlockers), levelDone(other.levelDone), doneTimer(other.doneTimer),
      keepStoredFields(other.keepStoredFields), ownsUnits(false) {}

CLevel& CLevel::operator=(const CLevel& other) {
    if (this == &other) return *this;
    // Decides by the old ownsUnits whether the present units are deleted, then sets the flag to
    // true, which is why false is assigned only after the copying. On self-assignment it would
    // empty the very lists to be copied, hence the test above.
    ClearUnits();
    TileLayer2D<int>::operator=(other);
    units = other.units;
    pendingUnits = other.pendingUnits;
    groupCounts = other.groupCounts;
    scrollX = other.scrollX;
    player = other.player;
    scrollBlockers = other.scrollBlockers;
    levelDone = other.levelDone;
    doneTimer = other.doneTimer;
    keepStoredFields = other.keepStoredFields;
    ownsUnits = false;
    return *this;
}

CLevel::~CLevel() {
    ClearUnits();
}

void CLevel::ClearUnits() {
    if (ownsUnits) {
        for (CUnit* u : units)
            delete u;
        for (CUnit* u : pendingUnits)
            delete u;
    }
    units.clear();
    pendingUnits.clear();
    // It points at a unit of the lists just emptied, so it must not survive them.
    player = nullptr;
    ownsUnits = true; // whatever comes next is this level's own
}

// Read as unsigned, a negative start sorts last: -1 counts as 4294967295.
void CLevel::SortPending() {
    pendingUnits.sort([](const CUnit* a, const CUnit* b) {
        return static_cast<uint32_t>(a->startX) < static_cast<uint32_t>(b->startX);
    });
}

// Live units are left alone. Pending units dropped here are gone until the level is loaded again.
void CLevel::Restart(int checkpointX) {
    levelDone = false;
    doneTimer = 0;
    scrollBlockers = 0;
    groupCounts.clear();
    SortPending();
    scrollX = static_cast<float>(checkpointX);
    for (auto it = pendingUnits.begin(); it != pendingUnits.end();) {
        CUnit* u = *it;
        // Counted before the passed units are deleted: a group of five with two members behind the
        // checkpoint still starts at five.
        if (u->group != 0) groupCounts[static_cast<uint32_t>(u->group)] += 1;
        if (u->type == CUnit::TYPE_SAVESPOT) u->hidden = true;
        // The checkpoint itself counts as passed: at 300 a unit starting at 300 is deleted and one
        // at 301 stays. The unsigned reading keeps units with a negative start.
        if (scrollX >= static_cast<float>(static_cast<uint32_t>(u->startX))) {
            delete u;
            it = pendingUnits.erase(it);
        } else {
            ++it;
        }
    }
}

void CLevel::Update(float dt) {
    // Scrolling, counting the whole-pixel boundaries crossed.
    int pixelsScrolled = 0;
    if (scrollBlockers == 0 && !levelDone) {
        float remaining = 10.0f * dt;
        while (remaining > 0) {
            // Steps of at most one pixel let each crossed boundary be counted. From 4.95 a move of
            // 0.16 reaches 5.11 and counts one pixel; from 4.2 to 4.36 it counts none, though
            // scrollX still keeps the fraction.
            float step = std::min(1.0f, remaining);
            if (std::floor(scrollX + step) == std::floor(scrollX)) {
                remaining = 0;
            } else {
                remaining -= step;
                pixelsScrolled += 1;
            }
            scrollX += step;
        }
    }

    // Fly-out after the boss died.
    if (levelDone) {
        // The unit pass skips the ship's own Update once levelDone is set, so this is what moves
        // it: about 150 pixels over the five seconds of doneTimer.
        if (player) player->x += 30.0f * dt;
        doneTimer -= dt;
        if (doneTimer <= 0) {
            SendGameEvent(Vantor::GE_LEVEL_DONE);
            return;
        }
    }

    // Spawning.
    int scrollPixel = static_cast<int>(scrollX);
    // The whole list is walked instead of stopping at the first later unit: this comparison is
    // signed while the order is unsigned, so a negative start, sorted last, is due at once.
    for (auto it = pendingUnits.begin(); it != pendingUnits.end();) {
        CUnit* u = *it;
        if (u->startX > scrollPixel) {
            ++it;
            continue;
        }
        // Until now x was an offset from the view's left edge. With a box 20 wide, a stored x of 5
        // and scrollX at 300, the unit appears at 315.
        u->x += static_cast<float>((u->hitBox.right - u->hitBox.left) / 2) + scrollX;
        it = pendingUnits.erase(it);
        units.push_back(u);
        if (StartsBossMusic(u)) {
            if (Vantor::IGameHost* host = GameData().host) host->PlayMusic("sounds\\boss.ogg");
        }
        u->OnSpawn(this);
        // Tested after OnSpawn, so a change OnSpawn makes to the flag counts. The removal below
        // subtracts by the same flag; if it changed in between, scrollBlockers would no longer
        // balance.
        if (u->flags & CUnit::HoldScroll) scrollBlockers += 1;
    }

    // Unit pass.
    for (auto it = units.begin(); it != units.end();) {
        // Units appended during this pass, such as newly fired shots, are still reached in it,
        // because a list keeps its iterators valid on push_back.
        CUnit* u = *it;
        if (u->scrollsWithScreen) u->x += static_cast<float>(pixelsScrolled);
        // Leaves the list without being deleted, and takes precedence over remove when both are
        // set.
        if (u->detach) {
            u->detach = false;
            it = units.erase(it);
            continue;
        }
        if (u->remove) {
            if (u->flags & CUnit::Boss) {
                if (Vantor::IGameHost* host = GameData().host) {
                    host->StopMusic();
                    host->PlaySound(Vantor::SOUND_LEVELDONE);
                }
                levelDone = true;
                doneTimer = 5;
            }
            if (u->flags & CUnit::HoldScroll) scrollBlockers -= 1;
            // The parent and the other live units are told before the delete, while the pointer
            // still refers to an existing unit.
            if (u->parent) {
                u->parent->OnChildRemoved(u);
                u->parent = nullptr;
            }
            if (u == player) player = nullptr;
            for (CUnit* other : units)
                if (other != u) other->ForgetUnit(u);
            delete u;
            it = units.erase(it);
            continue;
        }
        if (!(levelDone && u->type == CUnit::TYPE_PLAYER)) u->Update(this, dt);
        ++it;
    }

    // Contact pass.
    for (auto it = units.begin(); it != units.end(); ++it) {
        CUnit* a = *it;
        if (a->remove) continue;

        tHitBox box = a->GetHitBox();
        // Walls are tested with a box two pixels smaller on each side, so a box from 10 to 20
        // counts as 12 to 18 and may graze a tile.
        if (box.right - box.left > 2) {
            box.left += 2;
            box.right -= 2;
        }
        if (box.bottom - box.top > 2) {
            box.top += 2;
            box.bottom -= 2;
        }
        int cx = 0, cy = 0;
        // Relies on the order of the type constants: whatever lies in this range and is not a shot
        // is treated as the ship below.
        if (a->type <= CUnit::TYPE_ESHOT && a->type >= CUnit::TYPE_PLAYER && FindSolidTile(box, cx, cy)) {
            if (a->type == CUnit::TYPE_SHOT || a->type == CUnit::TYPE_ESHOT) {
                if (a->type == CUnit::TYPE_SHOT && GetTile(cx, cy) == 31) SetTile(cx, cy, 0);
                SpawnExplosion(a, true, false);
                a->remove = true;
            } else if (!a->invulnerable && !levelDone) {
                SendGameEvent(Vantor::GE_PLAYER_DIED);
                SpawnExplosion(a, false, false);
                a->remove = true;
            }
        }
        if (a->remove) continue;

        for (auto jt = units.begin(); jt != units.end(); ++jt) {
            CUnit* b = *jt;
            if (b == a || b->remove) continue;
            if (Overlaps(a, b)) {
                // Both orders are needed because HandleContact acts on the type of its first
                // argument. The outer loop meets the pair again from the other side, so two units
                // that both survive can be handled twice in a frame.
                HandleContact(a, b);
                HandleContact(b, a);
            }
            if (a->remove) break;
        }
    }
}

// Reports the first match in the leftmost column, topmost cell first. The right and bottom edges
// are included: with cells of 7, a right edge of 14 also tests column 2.
bool CLevel::FindSolidTile(const tHitBox& box, int& cx, int& cy) const {
    int x0 = box.left / kTileSize, x1 = box.right / kTileSize;
    int y0 = box.top / kTileSize, y1 = box.bottom / kTileSize;
    if (defaultValue <= 1) {
        // Cells outside the map read as the (non-solid) default: only the map part can match.
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width - 1);
        y1 = std::min(y1, height - 1);
    }
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (GetTile(x, y) > 1) {
                cx = x;
                cy = y;
                return true;
            }
        }
    }
    return false;
}

// Edges that merely touch do not overlap, for boxes and circles alike.
bool CLevel::Overlaps(const CUnit* a, const CUnit* b) const {
    if (a->noCollide || b->noCollide) return false;
    if (a->circleHit && b->circleHit) {
        float dx = a->x - b->x;
        float dy = a->y - b->y;
        float r = a->radius + b->radius;
        return dx * dx + dy * dy < r * r;
    }
    if (a->circleHit || b->circleHit) {
        const CUnit* c = a->circleHit ? a : b;
        const CUnit* o = a->circleHit ? b : a;
        tHitBox box = o->GetHitBox();
        float left = static_cast<float>(box.left), right = static_cast<float>(box.right);
        float top = static_cast<float>(box.top), bottom = static_cast<float>(box.bottom);
        float dx = 0, dy = 0;
        if (c->x < left)
            dx = left - c->x;
        else if (c->x > right)
            dx = c->x - right;
        if (c->y < top)
            dy = top - c->y;
        else if (c->y > bottom)
            dy = c->y - bottom;
        // Measured to the nearest point of the box: with its right edge at 20 and the centre at 23
        // on the same height, radius 4 hits and radius 3 does not.
        return dx * dx + dy * dy < c->radius * c->radius;
    }
    tHitBox ab = a->GetHitBox();
    tHitBox bb = b->GetHitBox();
    return ab.left < bb.right && bb.left < ab.right && ab.top < bb.bottom && bb.top < ab.bottom;
}

// A grouped unit drops its pickup only if its destruction brings the count to zero, so in a group
// of three the third one shot down must carry it.
void CLevel::DropPickup(CUnit* b) {
    bool drop = false;
    if (b->group != 0) {
        auto found = groupCounts.find(static_cast<uint32_t>(b->group));
        if (found != groupCounts.end()) {
            found->second -= 1;
            drop = found->second == 0 && b->pickup != 0;
        }
    } else {
        drop = b->pickup != 0;
    }
    if (!drop) return;
    CExtra* extra = new CExtra();
    extra->x = b->x;
    extra->y = b->y;
    // The sprite chosen here decides the effect in HandleContact: 10 speeds the ship up, 12
    // improves its weapon.
    if (b->pickup == 1)
        extra->sprite = 10;
    else if (b->pickup == 2)
        extra->sprite = 12;
    units.push_back(extra);
}

void CLevel::HandleContact(CUnit* a, CUnit* b) {
    switch (a->type) {
    case CUnit::TYPE_PLAYER: {
        if (b->type == CUnit::TYPE_ESHOT || IsEnemyKind(b) || b->type == CUnit::TYPE_EBOSSEYE) {
            if (!a->invulnerable && !levelDone) {
                SendGameEvent(Vantor::GE_PLAYER_DIED);
                a->remove = true;
                SpawnExplosion(a, false, false);
            }
        } else if (b->type == CUnit::TYPE_EXTRA) {
            SendGameEvent(Vantor::GE_SCORE, 10);
            PlayGameSound(Vantor::SOUND_EXTRA);
            if (CPlayer* ship = dynamic_cast<CPlayer*>(a)) {
                if (b->sprite == 10) {
                    ship->SpeedUp();
                    SendGameEvent(Vantor::GE_SPEED_UP);
                } else if (b->sprite == 12) {
                    ship->WeaponUp();
                    SendGameEvent(Vantor::GE_WEAPON_UP, ship->weapon);
                }
            }
            b->remove = true;
        } else if (b->type == CUnit::TYPE_SAVESPOT) {
            SendGameEvent(Vantor::GE_CHECKPOINT, b->startX);
            b->remove = true;
        }
        break;
    }
    case CUnit::TYPE_SHOT: {
        if (IsEnemyKind(b)) {
            // The shot is used up even on an invulnerable enemy, which then takes no hit and gives
            // no points.
            a->remove = true;
            if (!b->invulnerable) {
                b->OnHit(this, a);
                SendGameEvent(Vantor::GE_SCORE, 1);
                // With shots of hp 1, an enemy of hp 3 goes to 2, then 1, and the third hit
                // destroys it. That last hit scores 1 and 5. A negative hp reads as a huge
                // unsigned value.
                if (static_cast<uint32_t>(a->hp) >= static_cast<uint32_t>(b->hp)) {
                    // A false result keeps the unit in play, without the kill points, pickup or
                    // explosion.
                    if (b->OnDestroyed(this)) {
                        if (b->parent) {
                            b->parent->OnChildRemoved(b);
                            // Cleared so that the unit pass does not report the same child a
                            // second time.
                            b->parent = nullptr;
                        }
                        SendGameEvent(Vantor::GE_SCORE, 5);
                        b->remove = true;
                        DropPickup(b);
                        SpawnExplosion(b, false, false);
                    }
                } else {
                    b->hp -= a->hp;
                }
            }
            SpawnExplosion(a, true, false);
        } else if (b->type == CUnit::TYPE_EXTRA) {
            b->OnHit(this, a);
        } else if (b->type == CUnit::TYPE_ESHOT) {
            if (b->sprite == 44) {
                a->remove = true;
                SpawnExplosion(a, true, false);
            } else if (b->sprite >= 71 && b->sprite <= 73) {
                a->remove = true;
                SpawnExplosion(a, true, false);
                if (CEShot* bolt = dynamic_cast<CEShot*>(b)) {
                    // Here vx and vy are read as a point, not a speed: the bolt is turned towards
                    // it from its present position.
                    bolt->dirX = bolt->vx - bolt->x;
                    bolt->dirY = bolt->vy - bolt->y;
                }
            }
        }
        break;
    }
    case CUnit::TYPE_ESHOT: {
        if (b->type == CUnit::TYPE_EBOSSEYE && b->sprite == 69) {
            a->remove = true;
            SpawnExplosion(a, false, false);
            // Any enemy shot that touches the eye costs it one hp, including a bolt turned round
            // by a player shot.
            b->hp -= 1;
            if (b->hp <= 0) {
                if (CUnit* lid = EyeCompanion(b)) {
                    lid->remove = true;
                    SpawnExplosion(lid, false, false);
                }
                b->remove = true;
                SpawnExplosion(b, false, false);
            } else {
                for (int i = 0; i < 7; ++i) {
                    // A fan of seven shots from -30 to 30 degrees in steps of 10, all going left;
                    // the middle one (i = 3) flies along (-1, 0).
                    float angle = static_cast<float>((i - 3) * 10) * 3.14159265358979f / 180.0f;
                    CEShot* shot = new CEShot(40);
                    shot->x = b->x - 19;
                    shot->y = b->y;
                    shot->sprite = 26;
                    shot->dirX = -std::cos(angle);
                    shot->dirY = -std::sin(angle);
                    units.push_back(shot);
                }
            }
        }
        break;
    }
    default:
        break;
    }
}

// Only the position of `at` is read, so that unit may be deleted while the explosion still runs.
CUnit* CLevel::SpawnExplosion(const CUnit* at, bool small, bool silent) {
    CExplosion* e = new CExplosion();
    e->x = at->x;
    e->y = at->y;
    if (small) {
        e->lifeTime = 0.8f;
        e->small = true;
        e->sprite = 16;
        if (!silent) PlayGameSound(Vantor::SOUND_EXPSMALL);
    } else if (!silent) {
        PlayGameSound(Vantor::SOUND_BIGEXP);
    }
    units.push_back(e);
    return e;
}

CUnit* CLevel::FireShot(float ox, float oy, float dx, float dy, float speed) {
    CEShot* shot = new CEShot(speed);
    shot->x = ox;
    shot->y = oy;
    shot->dirX = dx;
    shot->dirY = dy;
    units.push_back(shot);
    return shot;
}

CUnit* CLevel::FireAimed(float ox, float oy, float speed) {
    float dx = -1, dy = 0; // without a ship (the editor) shots go left
    if (player) {
        // The full distance is passed on, not a unit vector: from (80, 60) to a ship at (50, 40)
        // it is (-30, -20).
        dx = player->x - ox;
        dy = player->y - oy;
    }
    return FireShot(ox, oy, dx, dy, speed);
}
