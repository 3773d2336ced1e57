#include "game/SpriteSections.h"

namespace Vantor {

const tSpriteSection kSpriteSections[kSpriteSectionCount] = {
    {0, 0, 20, 13},     // 0  ship
    {0, 24, 20, 13},    // 1  ship, second frame
    {20, 0, 6, 3},      // 2  player shot
    {26, 0, 12, 12},    // 3  enemy
    {38, 0, 12, 12},    // 4  enemy, second frame
    {0, 13, 11, 11},    // 5  big explosion
    {11, 13, 11, 11},   // 6
    {22, 13, 11, 11},   // 7
    {33, 13, 11, 11},   // 8
    {44, 13, 11, 11},   // 9
    {50, 0, 7, 9},      // 10 speed pickup
    {57, 0, 7, 9},      // 11 speed pickup, alternate
    {64, 0, 7, 9},      // 12 weapon pickup
    {71, 0, 7, 9},      // 13 weapon pickup, alternate
    {20, 24, 10, 10},   // 14 small asteroid
    {30, 24, 10, 10},   // 15
    {78, 0, 7, 7},      // 16 small explosion
    {85, 0, 7, 7},      // 17
    {92, 0, 7, 7},      // 18
    {99, 0, 7, 7},      // 19
    {0, 37, 26, 26},    // 20 big asteroid
    {0, 64, 26, 26},    // 21
    {78, 7, 14, 14},    // 22 bird
    {92, 7, 14, 14},    // 23 bird diving
    {106, 7, 14, 14},   // 24 bird climbing
    {55, 9, 14, 14},    // 25 borg
    {20, 3, 3, 3},      // 26 enemy bullet
    {44, 24, 12, 12},   // 27 satellite
    {78, 21, 14, 14},   // 28 turret up-left
    {92, 21, 14, 14},   // 29 turret down-left
    {106, 21, 14, 14},  // 30 turret up-right
    {120, 21, 14, 14},  // 31 turret down-right
    {56, 23, 11, 8},    // 32 small satellite
    {26, 53, 35, 15},   // 33 gun platform base
    {46, 36, 36, 5},    // 34 upper gun
    {46, 80, 36, 5},    // 35 lower gun
    {58, 41, 34, 39},   // 36 platform head
    {26, 41, 14, 4},    // 37 platform shell
    {0, 90, 1, 91},     // 38 checkpoint line
    {134, 0, 38, 33},   // 39 brain
    {92, 35, 58, 58},   // 40 brain shell
    {1, 90, 11, 18},    // 41 missile rising
    {12, 90, 11, 18},   // 42 missile falling
    {23, 90, 14, 14},   // 43 artillery
    {37, 90, 18, 8},    // 44 artillery shell
    {106, 0, 5, 5},     // 45 cloud shot up
    {111, 0, 5, 5},     // 46 cloud shot down
    {55, 90, 18, 18},   // 47 amoeba
    {55, 108, 18, 18},  // 48
    {172, 0, 8, 32},    // 49 amoeba column
    {180, 0, 8, 32},    // 50
    {188, 0, 7, 48},    // 51 tooth from above
    {195, 0, 7, 48},    // 52 tooth from below
    {1, 108, 43, 20},   // 53 lower jaw
    {1, 128, 43, 20},   // 54 upper jaw
    {120, 7, 12, 12},   // 55 worm segment
    {202, 0, 12, 20},   // 56 spore pod on the floor
    {202, 20, 12, 20},  // 57 spore pod on the ceiling
    {1, 148, 100, 54},  // 58 heart
    {172, 48, 48, 13},  // 59 torpedo rising
    {172, 61, 48, 13},  // 60 torpedo sinking
    {73, 90, 12, 12},   // 61 satellite, third kind
    {73, 102, 19, 19},  // 62 wall builder going up
    {111, 102, 19, 19}, // 63 wall builder going down
    {130, 102, 19, 19}, // 64 wall builder going left
    {92, 102, 19, 19},  // 65 wall builder going right
    {73, 121, 4, 16},   // 66 barrier flicker
    {77, 121, 4, 16},   // 67
    {81, 121, 4, 16},   // 68
    {149, 102, 32, 32}, // 69 eye
    {149, 134, 32, 48}, // 70 eye lid
    {181, 102, 13, 13}, // 71 returnable bolt
    {181, 115, 13, 13}, // 72
    {181, 128, 13, 13}, // 73
};

const tSpriteSection* GetSpriteSection(int id) {
    if (id < 0 || id >= kSpriteSectionCount) return nullptr;
    return &kSpriteSections[id];
}

int SpriteSheetWidth() {
    int w = 0;
    for (const tSpriteSection& s : kSpriteSections)
        if (s.x + s.w > w) w = s.x + s.w;
    return w;
}

int SpriteSheetHeight() {
    int h = 0;
    for (const tSpriteSection& s : kSpriteSections)
        if (s.y + s.h > h) h = s.y + s.h;
    return h;
}

} // namespace Vantor
