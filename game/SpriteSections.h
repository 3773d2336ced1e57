#pragma once

// The sprite sheet's layout: where each numbered sprite section sits in
// "images\objects.igf". Units, the HUD and the editor name sprites only by
// section id; the application cuts them out of the sheet with this table and
// the asset compiler places the pictures into the sheet with the same table.

namespace Vantor {

struct tSpriteSection {
    int x; // left edge in the sheet
    int y; // top edge in the sheet
    int w; // width in pixels
    int h; // height in pixels
};

constexpr int kSpriteSectionCount = 74;

// Indexed by section id 0 .. kSpriteSectionCount - 1.
extern const tSpriteSection kSpriteSections[kSpriteSectionCount];

// The section with the given id, or null for an id outside the table.
const tSpriteSection* GetSpriteSection(int id);

// The smallest sheet size that covers every section.
int SpriteSheetWidth();
int SpriteSheetHeight();

} // namespace Vantor
