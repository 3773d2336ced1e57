// Drawing of the play field: the base unit picture and the world's layers.

#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "game/GameData.h"
#include "game/Level.h"

using Nuvo::Graphic::GFXPage;
using Nuvo::Graphic::Image;

void CUnit::Draw(CLevel* level, GFXPage* page) {
    DrawSection(level, page, sprite);
}

void CUnit::DrawSection(const CLevel* level, GFXPage* page, int section) const {
    Image* image = GameData().Section(section);
    if (!image || !page || image->GetWidth() == 0) return;
    int scroll = level ? CUnit::Pixel(level->scrollX) : 0;
    int px = Pixel(x) - scroll - image->GetWidth() / 2;
    int py = Pixel(y) - image->GetHeight() / 2;
    image->PutImage(page, px, py, Nuvo::Graphic::PUT_AUTO);
}

namespace {

// Draws the visible cells that are (foreground) or are not (background) solid.
void DrawTiles(const CLevel& level, GFXPage& page, bool foreground) {
    int scroll = static_cast<int>(level.scrollX);
    int firstColumn = scroll / CLevel::kTileSize - 1;
    int shift = scroll % CLevel::kTileSize;
    for (int c = 0; c <= 24; ++c) {
        for (int r = 0; r <= 12; ++r) {
            int value = level.GetTile(firstColumn + c, r);
            bool solid = value > 1;
            if (solid != foreground) continue;
            // Values that name no tile (a damaged file) are not drawn.
            Image* tile = GameData().Tile(value);
            if (!tile || tile->GetWidth() == 0) continue;
            tile->PutImage(&page, c * 7 - shift - 7, r * 7, Nuvo::Graphic::PUT_AUTO);
        }
    }
}

} // namespace

void CLevel::Draw(GFXPage& page) {
    page.SetClip(0, 0, 159, 90);
    DrawTiles(*this, page, false);
    for (CUnit* u : units)
        if (!u->noCollide && !u->hidden && (u->flags & CUnit::BehindTiles)) u->Draw(this, &page);
    DrawTiles(*this, page, true);
    for (CUnit* u : units)
        if (!u->noCollide && !u->hidden && !(u->flags & CUnit::BehindTiles)) u->Draw(this, &page);
    page.SetClip(-1, -1, -1, -1);
}
