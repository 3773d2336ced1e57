#pragma once
// The editor's help: an overlay (F1) with the keys of the current mode, and the one-line help that
// names the mode, the brush and the selected unit above the play field.

#include <string>
#include <vector>

namespace Nuvo::Graphic {
class Font;
class GFXPage;
} // namespace Nuvo::Graphic

namespace Vantor {

// The overlay's lines for an editor mode (0 tiles, 1 units, 2 properties).
std::vector<std::string> EditHelpLines(int mode);
// Draws the overlay over the whole page: a dark box and the lines of the mode.
void DrawEditHelp(Nuvo::Graphic::GFXPage& page, Nuvo::Graphic::Font& font, int mode);
// The height of a help line's strip: one tile row of the play field.
constexpr int kEditHelpLineHeight = 7;
// Draws one line of text on a dark strip across the page at row y.
void DrawEditHelpLine(Nuvo::Graphic::GFXPage& page, Nuvo::Graphic::Font& font, int y, const std::string& text);

} // namespace Vantor
