#pragma once
// The built-in level editor, registered as "GSEdit" and opened with E from the menu. It edits the
// level files in place: tiles are painted with the mouse, units are placed, selected, moved,
// duplicated and deleted, and every stored unit field can be stepped up and down. It draws with the
// same CLevel as the game but keeps every unit in `pendingUnits` and never runs them.
//
// Modes: tiles (M) <-> units (Space) <-> properties. Keys in every mode: ] ("Plus") and - ("Minus")
// change the level number, F2 saves, F4 reloads, Escape returns to the menu, Left/Right scroll.
//
// Beside those: Ctrl+Z / Ctrl+Y undo and redo every edit, F5 test-plays the level from the view,
// F1 shows the keys, Tab the help line, F6 checks in the background whether the level can be
// finished (the hard spots marked on the map until the next edit), F7 shows the run it found. Work that differs from its file is marked "*", kept when
// the editor is left (and found again on the next visit in the run), written to an autosave file
// and offered again when the program ended before it was saved.

#include "app/GameState.h"
#include "game/EditCheck.h"
#include "game/EditHistory.h"
#include "game/Level.h"

#include <bitset>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    static constexpr float kAutosaveDelay = 2.0f; // seconds between autosaves of changing work
    static constexpr int kAutosaveScan = 999;     // autosaves of levels 1 to this are offered

    CGSEdit();
    // A copy shares the units of the level with the source (see CLevel) and gets a brush of its own.
    CGSEdit(const CGSEdit& other);
    CGSEdit& operator=(const CGSEdit&) = delete;
    ~CGSEdit() override;

    Nuvo::Gamebase::IGameState* Clone() const override;
    // Starts on level 1, or returns to the session kept when the editor was last left with
    // unsaved work or for a test play; offers autosaved work found from an earlier run.
    bool Init() override;
    // Keeps the session (and autosaves unsaved work) for the next visit.
    void Exit() override;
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

    // Whether the level differs from what its file held when it was loaded or last saved.
    bool Dirty();
    bool HelpShown() const { return showHelp; }
    bool HelpLineShown() const { return showHelpLine; }
    // The page row of the help line's strip: the top, or the play field's bottom row while the
    // mouse is on the top row.
    int HelpLineY() const;
    // Level numbers whose autosaved work is being offered (empty: no offer open).
    const std::vector<int>& Offer() const { return offer; }
    const CEditHistory& History() const { return history; }
    // The level check of F6 (its status, marks and run).
    const Vantor::CEditCheck& Check() const { return *check; }
    // The autosave file of a level number.
    static std::string AutosavePath(int number);
    // Drops the session kept between visits (a new run starts without one).
    static void ForgetSession();

    CLevel level;
    int tileBrush = 0;
    int levelNumber = 1;
    int mode = EDIT_TILES;
    CUnit* brushUnit = nullptr; // owned; null for type codes without a unit
    CUnit* selected = nullptr;  // not owned: an entry of level.pendingUnits
    int brushType = 0;

  private:
    // A level's unsaved map and units, kept while another level number is open.
    struct tParkedWork {
        Nuvo::Gamebase::TileLayer2D<int> map;
        tUnitList units;
    };

    // Runs the unit's Init again after a parameter change, keeping its stored position.
    static void Reinit(CUnit* unit);
    void OpenLevel(int number);
    void DrawText(Nuvo::Graphic::GFXPage& page, int x, int y, const std::string& text) const;
    void ShowMessage(const std::string& text);

    // Paints a cell as part of the current stroke (one undo step per held button).
    void Paint(int cx, int cy);
    void EndStroke();
    void Undo();
    void Redo();
    // What the level's file holds now: the base of the "*" mark; a history starts with it.
    void MarkClean();
    void Changed() { ++revision; }
    void Autosave(bool now);
    void HandleOffer(const tEditInput& in);
    void RestoreOffer();
    void ScrollTo(const CUnit* unit);
    void TakeSession(CGSEdit& from);
    std::string HelpLine() const;
    // F6 and F7: the check starts; the run it found plays. Any change ends the check.
    void StartCheck();
    void PlayCheckRun();
    void DrawHardSpots(Nuvo::Graphic::GFXPage& page, int scroll) const;
    void RenderProperties(Nuvo::Graphic::GFXPage& page);

    int mouseX = 0; // page coordinates of the last update
    int mouseY = 0;
    std::string message;
    float messageTime = 0.0f;

    CEditHistory history;
    std::vector<tCellChange> stroke; // cells of the paint stroke under way
    std::vector<uint8_t> baseline;   // the level's file bytes as loaded or saved; empty: no file
    bool fileLoaded = false;
    uint64_t revision = 0;         // counts changes to the level
    uint64_t checkedRevision = ~0ull;
    bool dirty = false;
    uint64_t autosavedRevision = 0;
    bool autosaveWritten = false; // this level's autosave file exists
    float autosaveTimer = 0.0f;
    std::map<int, tParkedWork> parkedWorks;
    std::vector<int> offer;
    bool showHelp = false;
    bool showHelpLine = true;
    bool keepSession = false; // a test play returns here
    bool backFromPlay = false; // the kept session left for a test play or a check run
    std::unique_ptr<Vantor::CEditCheck> check = std::make_unique<Vantor::CEditCheck>();
    uint64_t checkRevision = 0; // the revision the check was started on
    bool swallowHeld = false;   // back from the check's run: the key that ended it acts not here
    static constexpr int kSwallowPasses = 5;
    int swallowPasses = 0;
};
