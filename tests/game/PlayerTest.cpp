/*
 * Drives the player's ship through the input the fake host reports: held keys, fresh presses and
 * shift. Each test sets that input, updates the ship directly with a chosen time step and reads
 * back its fields or the shots it put into the level. Since the level itself is not updated,
 * nothing scrolls and new shots stay where they were fired.
 */
#include "GameTestSupport.h"

#include "game/Player.h"
#include "game/Shot.h"

#include <gtest/gtest.h>

using namespace Vantor;

namespace {

// A level with one ship at (50, 45). The base is constructed before the level and destroyed after
// it, so the host outlives the units.
struct ShipFixture : GameFixture {
    TestLevel level;
    CPlayer* ship;
    ShipFixture() {
        level.scrollBlockers = 1;
        ship = level.Add(new CPlayer());
        ship->x = 50;
        ship->y = 45;
        level.player = ship;
    }
    // Collects the shots in the order of the level's unit list. The pattern test compares by
    // index, so that order is part of what it checks. The pointers still belong to the level.
    std::vector<CShot*> Shots() {
        std::vector<CShot*> v;
        for (CUnit* u : level.units)
            if (u->type == CUnit::TYPE_SHOT) v.push_back(static_cast<CShot*>(u));
        return v;
    }
};

} // namespace

TEST(Player, EveryWeaponAndLevelFiresItsPattern) {
    struct Shot {
        float dx, dy, vx, vy;
        int sprite;
    };
    // Indexed by weapon, then weapon level. dx and dy are offsets from the ship: the last shot of
    // weapon 2 at level 3 starts at x = 50 - 10 = 40 and flies backwards at -80. Level 0 is the
    // same single shot for all three weapons.
    const std::vector<Shot> table[3][4] = {
        {
            {{10, 0, 100, 0, 2}},
            {{10, -1, 100, 0, 2}, {10, 1, 100, 0, 2}},
            {{10, -1, 120, 0, 2}, {10, 1, 120, 0, 2}, {14, 0, 120, 0, 2}},
            {{10, -3, 120, 0, 2}, {12, -1, 120, 0, 2}, {12, 1, 120, 0, 2}, {10, 3, 120, 0, 2}},
        },
        {
            {{10, 0, 100, 0, 2}},
            {{15, -2, 100, -20, 2}, {15, 2, 100, 20, 2}},
            {{10, -1, 120, 0, 2}, {10, 1, 120, -30, 2}, {14, 0, 120, 30, 2}},
            {{10, -3, 120, -50, 2}, {12, -1, 130, -30, 2}, {12, 1, 130, 30, 2}, {10, 3, 120, 50, 2}},
        },
        {
            {{10, 0, 100, 0, 2}},
            {{10, 0, 100, 0, 2}, {10, 4, 100, 100, 46}},
            {{10, 0, 100, 0, 2}, {10, -4, 100, -100, 45}, {10, 4, 100, 100, 46}},
            {{10, 0, 100, 0, 2}, {10, -4, 100, -100, 45}, {10, 4, 100, 100, 46}, {-10, 0, -80, 0, 2}},
        },
    };
    for (int w = 0; w < 3; ++w) {
        for (int l = 0; l < 4; ++l) {
            // A fresh fixture for each entry: a cooldown, shots or sounds left from the previous
            // volley would spoil the counts.
            ShipFixture f;
            f.ship->weapon = w;
            f.ship->weaponLevel[w] = l;
            f.host.held = {CONTROL_FIRE};
            f.ship->Update(&f.level, 0.01f);
            auto shots = f.Shots();
            ASSERT_EQ(shots.size(), table[w][l].size()) << w << "/" << l;
            for (size_t i = 0; i < shots.size(); ++i) {
                const Shot& e = table[w][l][i];
                SCOPED_TRACE(testing::Message() << "weapon " << w << " level " << l << " shot " << i);
                EXPECT_FLOAT_EQ(shots[i]->x, 50 + e.dx);
                EXPECT_FLOAT_EQ(shots[i]->y, 45 + e.dy);
                EXPECT_FLOAT_EQ(shots[i]->vx, e.vx);
                EXPECT_FLOAT_EQ(shots[i]->vy, e.vy);
                EXPECT_EQ(shots[i]->sprite, e.sprite);
                // The slanted shots, sprites 45 and 46, have a hit box one pixel narrower than
                // sprite 2.
                EXPECT_EQ(shots[i]->hitBox.right, e.sprite == 2 ? 5 : 4);
            }
            // One sound for the whole volley, however many shots it has.
            EXPECT_EQ(f.host.sounds, std::vector<GameSound>{SOUND_SHOT});
        }
    }
}

TEST(Player, CooldownAllowsAVolleyEveryThreeTenths) {
    ShipFixture f;
    f.host.held = {CONTROL_FIRE};
    f.ship->Update(&f.level, 0.01f);
    EXPECT_EQ(f.Shots().size(), 1u);
    EXPECT_FLOAT_EQ(f.ship->fireCooldown, 0.3f);
    // 0.3 - 0.2 leaves 0.1 s, so the held key fires nothing yet; the next step of 0.15 s would
    // reach -0.05.
    f.ship->Update(&f.level, 0.2f);
    EXPECT_EQ(f.Shots().size(), 1u);
    f.ship->Update(&f.level, 0.15f); // counts below zero: clamped to exactly 0 and fires at once
    EXPECT_EQ(f.Shots().size(), 2u);
}

TEST(Player, MovementStaysInsideTheScreenRectangle) {
    ShipFixture f;
    f.level.scrollX = 100;
    f.ship->x = 150;
    f.host.held = {CONTROL_LEFT, CONTROL_RIGHT};
    f.ship->Update(&f.level, 0.1f);
    EXPECT_FLOAT_EQ(f.ship->x, 150); // opposite keys cancel

    f.host.held = {CONTROL_LEFT, CONTROL_UP};
    // Ten seconds of movement, far more than the way to the edge, so the ship ends on the limit
    // itself. The horizontal limits move with the screen: 112 is scrollX + 12 and 245 is scrollX +
    // 145, while y stays within 5 to 85.
    for (int i = 0; i < 100; ++i)
        f.ship->Update(&f.level, 0.1f);
    EXPECT_FLOAT_EQ(f.ship->x, 112);
    EXPECT_FLOAT_EQ(f.ship->y, 5);

    f.host.held = {CONTROL_RIGHT, CONTROL_DOWN};
    for (int i = 0; i < 100; ++i)
        f.ship->Update(&f.level, 0.1f);
    EXPECT_FLOAT_EQ(f.ship->x, 245);
    EXPECT_FLOAT_EQ(f.ship->y, 85);
}

TEST(Player, WeaponSelectionAndUpgrades) {
    ShipFixture f;
    f.ship->weaponLevel[0] = 2;
    f.host.held = {CONTROL_NEXTWEAPON};
    f.ship->Update(&f.level, 0.01f);
    EXPECT_EQ(f.ship->weapon, 1);
    f.ship->Update(&f.level, 0.01f); // held: steps every update
    EXPECT_EQ(f.ship->weapon, 2);
    f.host.held = {CONTROL_PREVWEAPON};
    f.ship->Update(&f.level, 0.01f);
    EXPECT_EQ(f.ship->weapon, 1);
    // The previous-weapon key would step again on the next update and blur the result of the
    // number keys.
    f.host.held.clear();
    f.host.pressed = {CONTROL_WEAPON1, CONTROL_WEAPON3};
    f.ship->Update(&f.level, 0.01f); // the last tested press wins
    EXPECT_EQ(f.ship->weapon, 2);
    f.host.pressed = {CONTROL_WEAPON1};
    f.ship->Update(&f.level, 0.01f);
    EXPECT_EQ(f.ship->weapon, 0);
    EXPECT_EQ(f.ship->weaponLevel[0], 2); // each weapon keeps its own level
    EXPECT_EQ(f.ship->weaponLevel[1], 0);

    // Five calls are more than there are levels, so this checks the cap at 3. WeaponUp raises the
    // selected weapon, here weapon 0, which started at level 2.
    for (int i = 0; i < 5; ++i) {
        f.ship->WeaponUp();
        f.ship->SpeedUp();
    }
    EXPECT_EQ(f.ship->weaponLevel[0], 3);
    EXPECT_EQ(f.ship->speedLevel, 3);
    EXPECT_FLOAT_EQ(f.ship->speed, 60);
}

// The flag follows the key on each update, so it is gone with the first update after the release.
TEST(Player, ShiftMakesTheShipInvulnerableWhileHeld) {
    ShipFixture f;
    f.host.shift = true;
    f.ship->Update(&f.level, 0.01f);
    EXPECT_TRUE(f.ship->invulnerable);
    f.host.shift = false;
    f.ship->Update(&f.level, 0.01f);
    EXPECT_FALSE(f.ship->invulnerable);
}

// In 0.1 s the right shot flies from 170 to 180 and the left one from -3 to -11, both beyond the
// window that starts at scrollX = 10. The third ends at y = -60 and stays, as height is not
// tested.
TEST(Player, ShotsLeaveTheHorizontalWindow) {
    TestLevel level;
    level.scrollX = 10;
    CShot* right = level.Add(new CShot(100, 0));
    right->x = 170;
    CShot* left = level.Add(new CShot(-80, 0));
    left->x = -3;
    CShot* up = level.Add(new CShot(0, -100));
    up->x = 50;
    up->y = -50;
    for (CUnit* u : level.units)
        u->Update(&level, 0.1f);
    EXPECT_TRUE(right->remove);
    EXPECT_TRUE(left->remove);
    EXPECT_FALSE(up->remove); // never leaves through the top by itself
}
