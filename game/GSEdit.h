#pragma once
// The built-in level editor, registered as "GSEdit" and opened with E from the menu. It edits the
// level files in place: tiles are painted with the mouse, units are placed, selected, moved,
// duplicated and deleted, and every stored unit field can be stepped up and down. It draws with the
// same CLevel as the game but keeps every unit in `pendingUnits` and never runs them.
//
// Modes: tiles (M) <-> units (Space) <-> properties. Keys in every mode: ] ("Plus") and - ("Minus")
// change the level number, F2 saves, F4 reloads, Escape returns to the menu, Left/Right scroll.

#include "app/GameState.h"
#include "game/Level.h"

#include <bitset>
#include <string>

class CUnit;

// What the editor reads from the input devices in one update: the key codes pressed since the
// last poll and those held now, the modifiers and the mouse in page coordinates.
struct tEditInput {
    static constexpr int kKeyCodes = 293;

    std::bitset<kKeyCodes> pressed;
    std::bitset<kKeyCodes> held;
    bool ctrl = false;
    bool shift = false;
    int mouseX = 0; // page coordinates
    int mouseY = 0;

    bool Pressed(int code) const { return code >= 0 && code < kKeyCodes && pressed[code]; }
    bool Held(int code) const { return code >= 0 && code < kKeyCodes && held[code]; }
    // A press also counts as held (a click that began and ended between two polls).
    void Press(int code) {
        pressed.set(code);
        held.set(code);
    }
};

class CGSEdit : public Nuvo::Gamebase::KSGameState {
  public:
    enum Mode { EDIT_TILES = 0, EDIT_UNITS = 1, EDIT_PROPERTIES = 2 };

    static constexpr int kTileCount = 132;        // tile numbers 0 to 131
    static constexpr int kUnitTypes = 25;         // unit type codes 0 to 24
    static constexpr float kScrollSpeed = 200.0f; // pixels per second
    static constexpr float kMessageTime = 3.0f;   // seconds a save failure stays on screen
    static constexpr int kPageWidth = 160;
    static constexpr int kPageHeight = 100;
    static constexpr int kStatusY = 91; // the read-out line below the play field

    CGSEdit();
    // A copy shares the units of the level with the source (see CLevel) and gets a brush of its own.
    CGSEdit(const CGSEdit& other);
    CGSEdit& operator=(const CGSEdit&) = delete;
    ~CGSEdit() override;

    Nuvo::Gamebase::IGameState* Clone() const override;
    bool Init() override;
    void Exit() override {}
    // Reads the keys and the mouse, then applies the editing rules (Step).
    void Update(float dt) override;
    void Render(Nuvo::Graphic::GFXPage& page) override;

    // One update with the given input: every key and mouse rule of the editor, in order.
    void Step(const tEditInput& in, float dt);
    // The keys, modifiers and mouse of the running application (nothing pressed without one).
    static tEditInput ReadInput();

    // Makes a copy of the selected unit on top of it and selects the copy.
    void DuplicateSelected();
    // The first pending unit whose box (at its start position) contains the world point, or null.
    CUnit* UnitAt(int worldX, int worldY) const;
    // Saves the level under `levelNumber`; on failure the status line says so for a while.
    bool Save();
    // Chooses the unit type to place and makes its preview.
    void SetBrushType(int type);

    // The text shown on the status line instead of the read-outs (empty: none).
    const std::string& Message() const { return message; }

    CLevel level;
    int tileBrush = 0;
    int levelNumber = 1;
    int mode = EDIT_TILES;
    CUnit* brushUnit = nullptr; // owned; null for type codes without a unit
    CUnit* selected = nullptr;  // not owned: an entry of level.pendingUnits
    int brushType = 0;

  private:
    // Runs the unit's Init again after a parameter change, keeping its stored position.
    static void Reinit(CUnit* unit);
    void OpenLevel(int number);
    void DrawText(Nuvo::Graphic::GFXPage& page, int x, int y, const std::string& text) const;

    int mouseX = 0; // page coordinates of the last update
    int mouseY = 0;
    std::string message;
    float messageTime = 0.0f;
};
