// The level file: load, draw as the editor does, and play the first seconds with every unit
// brought forward so that bosses and their parts spawn, fight and leave the screen.
#include "Common/Grafik/GFXPage.h"
#include "FuzzFile.h"
#include "framework/Debug.h"
#include "game/Level.h"
#include "game/Unit.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Nuvo::DebugCapture quiet;
    quiet.Clear(); // keeps the diagnostics of one input only, not of millions
    const std::string path = fuzz::WriteInput(data, size, ".dat");
    std::srand(1);
    CLevel level;
    level.keepStoredFields = size > 0 && (data[0] & 1);
    level.LoadLevelFile(path);
    Nuvo::Graphic::MemoryPage page(160, 100, 16);
    for (CUnit* u : level.pendingUnits) {
        const tHitBox box = u->GetHitBox();
        page.Rectangle(box.left + u->startX % 1000, box.top, box.right + u->startX % 1000, box.bottom, 0xFFFF);
        u->startX = static_cast<int32_t>(static_cast<uint32_t>(u->startX) % 64u);
    }
    level.Restart(0);
    for (int frame = 0; frame < 300; ++frame) {
        level.Update(1.0f / 30);
        if (frame % 30 == 0) level.Draw(page);
    }
    return 0;
}
