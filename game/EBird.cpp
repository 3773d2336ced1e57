/*
 * Flies one enemy whose path Init picks from extra1. Update runs the base update, fires on its
 * timer unless extra2 disables that, advances the mode timer and then moves the unit by mode. The
 * builder modes also write block tiles into the level as they go. OnSpawn places three of the four
 * builders by the sprite Init gave them, so Init has to run first.
 */
#include "game/EBird.h"

#include "game/Level.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBlockTile = 31;

// Cells are 7 px wide. Values from -6 to 6 all give cell 0, and 105 gives 15.
int Cell(float v) {
    return static_cast<int>(v) / 7; // truncation toward zero, as the builders lay their cells
}

} // namespace

CEBird::CEBird() {
    type = TYPE_EBIRD;
    sprite = 22;
}

void CEBird::Init() {
    hitBox = {1, 1, 13, 13};
    mode = 0;
    modeTimer = 1.0f;
    fireTimer = 0.6f;
    hp = 3;
    switch (extra1) {
    case 1:
        mode = 3;
        baseX = x;
        baseY = y;
        modeTimer = 10;
        break;
    case 2:
        mode = 4;
        baseX = x;
        baseY = y;
        modeTimer = 10;
        break;
    case 3:
        mode = 5;
        sprite = 62;
        y = 90;
        modeTimer = 100;
        break;
    case 4:
        mode = 6;
        sprite = 63;
        y -= 20;
        modeTimer = 100;
        break;
    case 5:
        mode = 7;
        sprite = 64;
        modeTimer = 100;
        break;
    case 6:
        mode = 8;
        sprite = 65;
        modeTimer = 100;
        break;
    default:
        break;
    }
    if (extra2 == 1) hp = 2;
}

void CEBird::OnSpawn(CLevel* level) {
    // extra3 counts whole cells, so 2 moves the column 14 px to the left.
    float shift = 7.0f * static_cast<float>(static_cast<uint32_t>(extra3));
    if (sprite == 62) {
        y = 105;
        x -= shift;
    } else if (sprite == 63) {
        y = -20;
        x -= shift;
    } else if (sprite == 65) {
        // The rightward builder enters at the left edge of the view, on its stored row.
        x = level->scrollX;
    }
}

void CEBird::BuildColumn(CLevel* level, int column, int rowA, int rowB) {
    for (int r = std::min(rowA, rowB); r <= std::max(rowA, rowB); ++r)
        level->SetTile(column, r, kBlockTile);
}

void CEBird::BuildRow(CLevel* level, int row, int columnA, int columnB) {
    for (int c = std::min(columnA, columnB); c <= std::max(columnA, columnB); ++c)
        level->SetTile(c, row, kBlockTile);
}

void CEBird::Update(CLevel* level, float dt) {
    CUnit::Update(level, dt);

    if (extra2 == 0) {
        fireTimer -= dt;
        if (fireTimer <= 0) {
            // Adding the period instead of assigning it keeps the overshoot: a timer at -0.1
            // restarts at 0.5, so the average rate holds.
            fireTimer += 0.6f;
            level->FireAimed(x, y, 30);
        }
    }

    if (mode >= 0 && mode <= 2) sprite = 22 + mode;

    modeTimer -= dt;
    if (modeTimer <= 0) {
        if (mode == 0) {
            // A dive lasts 0.5 s at 20 px/s, about 10 px towards the ship's row. With no ship the
            // bird climbs.
            mode = (level->player && level->player->y > y) ? 1 : 2;
            modeTimer = 0.5f;
        } else if (mode == 1 || mode == 2) {
            mode = 0;
            modeTimer = 1.0f;
        }
    }

    if (mode >= 0 && mode <= 4) x -= 90.0f * dt;

    const float step = 60.0f * dt;
    const float pi = 3.14159265f;
    switch (mode) {
    case 1:
        y += 20.0f * dt;
        break;
    case 2:
        y -= 20.0f * dt;
        break;
    case 3:
        // The mode timer is the wave's clock here and runs on below zero. From 10 the cosine
        // starts at 1, so y begins at baseY + 20, reaches baseY - 20 a second later and repeats
        // every 2 s.
        y = baseY + 20.0f * std::cos(modeTimer * pi);
        break;
    case 4:
        y = baseY - 20.0f * std::cos(modeTimer * pi);
        break;
    case 5:
        // Filling from the new position to the old one leaves no gaps, even when a long frame
        // crosses several cells.
        BuildColumn(level, Cell(x), Cell(y - step), Cell(y));
        y -= step;
        if (y <= -25) remove = true;
        break;
    case 6:
        BuildColumn(level, Cell(x), Cell(y), Cell(y + step));
        y += step;
        if (y >= 185) remove = true;
        break;
    case 7:
        BuildRow(level, Cell(y), Cell(x - step), Cell(x));
        x -= step;
        break;
    case 8:
        BuildRow(level, Cell(y), Cell(x), Cell(x + step));
        x += step;
        if (x >= level->scrollX + 175) remove = true;
        break;
    default:
        break;
    }
    LeaveScreenTest(level);
}
