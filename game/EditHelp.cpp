/*
 * Builds the key list for an editor mode and draws it as text on a dark box; a separate function
 * draws a single line on a strip of its own.
 */
#include "game/EditHelp.h"

#include "Common/Grafik/Font.h"
#include "Common/Grafik/GFXPage.h"

namespace Vantor {

namespace {
constexpr int kLineHeight = kEditHelpLineHeight;
constexpr uint32_t kBackground = 0xFF101828;
} // namespace

// Modes other than 0 and 1 get the properties text.
std::vector<std::string> EditHelpLines(int mode) {
    std::vector<std::string> lines;
    if (mode == 0) {
        lines = {"TILES   M: UNITS",
                 "LMB PAINT  RMB PICK",
                 "NUM+ NUM- BRUSH TILE"};
    } else if (mode == 1) {
        lines = {"UNITS  M: TILES SPACE: PROPS",
                 "LMB PLACE/SELECT RMB NONE",
                 "CTRL+LMB COPY  DEL DELETE",
                 "NUM+ NUM- UNIT TYPE",
                 "ARROWS MOVE (CTRL: COPY)",
                 "1 2 NEXT/PREVIOUS UNIT"};
    } else {
        lines = {"PROPERTIES  SPACE: UNITS",
                 "G S H GROUP START HP",
                 "E D C V EXTRA1-4",
                 "P PICKUP  F FLAGS",
                 "SHIFT: STEP DOWN",
                 "1 2 NEXT/PREVIOUS UNIT"};
    }
    // These five lines follow in each mode, making 8 lines for tiles and 11 for the other two.
    lines.push_back("F5 TEST FROM VIEW  F2 SAVE");
    lines.push_back("F6 CHECK LEVEL  F7 SHOW RUN");
    lines.push_back("CTRL+Z UNDO  CTRL+Y REDO");
    lines.push_back("] - LEVEL  F4 RELOAD");
    lines.push_back("TAB HELP LINE  F1 CLOSE");
    return lines;
}

void DrawEditHelp(Nuvo::Graphic::GFXPage& page, Nuvo::Graphic::Font& font, int mode) {
    const std::vector<std::string> lines = EditHelpLines(mode);
    // The box is only as deep as its text: 8 lines of 7 rows plus the top margin of 2 give 58.
    const int bottom = static_cast<int>(lines.size()) * kLineHeight + 2;
    page.Box(0, 0, page.GetWidth() - 1, bottom, page.MapColor(kBackground));
    int y = 2;
    for (const std::string& line : lines) {
        font.PutString(&page, 2, y, line);
        y += kLineHeight;
    }
}

void DrawEditHelpLine(Nuvo::Graphic::GFXPage& page, Nuvo::Graphic::Font& font, int y, const std::string& text) {
    // The far edge is y + 6, as Box is given last rows and columns here, not sizes.
    page.Box(0, y, page.GetWidth() - 1, y + kLineHeight - 1, page.MapColor(kBackground));
    font.PutString(&page, 1, y + 1, text);
}

} // namespace Vantor
