#include "game/GSEdit.h"

#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "framework/ContentWarning.h"
#include "framework/Debug.h"
#include "framework/EventQueue.h"
#include "framework/UserFiles.h"
#include "game/Attract.h"
#include "game/EditHelp.h"
#include "game/GameData.h"
#include "game/TestPlay.h"
#include "game/Unit.h"
#include "game/UnitNames.h"
#include "game/Vantor.h"
#include "input/KeyCodes.h"
#include "input/XBasicInput.h"
#include "platform/Files.h"
#include "platform/InputJournal.h"
#include "platform/Window.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

using namespace Nuvo;
using namespace Nuvo::Gamebase;
using namespace Strata;

namespace {
RegisterState<CGSEdit> registerEdit("GSEdit");

// The "Plus" key of the level number: key code 27, the key right of P.
constexpr int kKeyPlus = KEY_RBRACKET;
constexpr int kPlayFieldHeight = 91; // 13 rows of 7 pixels

// Every key the editor reads; each update takes their presses, so a press in a mode that ignores it
// does not act later in another mode.
constexpr int kEditorKeys[] = {
    KEY_ESCAPE,
    KEY_1,
    KEY_2,
    KEY_MINUS,
    kKeyPlus,
    KEY_E,
    KEY_P,
    KEY_S,
    KEY_D,
    KEY_F,
    KEY_G,
    KEY_H,
    KEY_C,
    KEY_V,
    KEY_M,
    KEY_SPACE,
    KEY_F2,
    KEY_F4,
    KEY_SUBTRACT,
    KEY_ADD,
    KEY_UP,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_DOWN,
    KEY_DELETE,
    KEY_MOUSE_BUTTON_LEFT,
    KEY_MOUSE_BUTTON_RIGHT,
    KEY_F1,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_TAB,
    KEY_Z,
    KEY_Y,
    KEY_N,
};

// The session kept between visits of the editor in one run.
std::unique_ptr<CGSEdit>& KeptSession() {
    static std::unique_ptr<CGSEdit> session;
    return session;
}

// Adds d to a stored 32-bit field, wrapping around at the ends as the file's integers do.
void StepField(int32_t& field, int d) {
    field = static_cast<int32_t>(static_cast<uint32_t>(field) + static_cast<uint32_t>(d));
}

void StepField(uint32_t& field, int d) {
    field += static_cast<uint32_t>(d);
}

} // namespace

CGSEdit::CGSEdit() : brushUnit(CreateUnit(0)) {
    name = "GSEdit";
    level.keepStoredFields = true; // loading and saving leave the units as they were stored
}

CGSEdit::CGSEdit(const CGSEdit& other)
    : KSGameState(other), level(other.level), tileBrush(other.tileBrush), levelNumber(other.levelNumber),
      mode(other.mode), brushUnit(CreateUnit(other.brushType)), selected(other.selected),
      brushType(other.brushType), mouseX(other.mouseX), mouseY(other.mouseY), message(other.message),
      messageTime(other.messageTime) {}

CGSEdit::~CGSEdit() {
    delete brushUnit;
}

IGameState* CGSEdit::Clone() const {
    return new CGSEdit(*this);
}

std::string CGSEdit::AutosavePath(int number) {
    return Nuvo::WritableDataPath("data\\autosave-level" + std::to_string(number) + ".dat");
}

void CGSEdit::ForgetSession() {
    KeptSession().reset();
}

bool CGSEdit::Init() {
    swallowHeld = Vantor::Attract::TakeReturnedFromCheckRun();
    swallowPasses = swallowHeld ? kSwallowPasses : 0;
    if (std::unique_ptr<CGSEdit> kept = std::move(KeptSession())) {
        TakeSession(*kept);
        // Play stopped the editor's track (the menu's, which plays on into the editor): it
        // comes back with the editor.
        if (kept->backFromPlay)
            if (Vantor::IGameHost* host = GameData().host) host->PlayMusic("sounds\\menu.ogg");
        return true;
    }
    levelNumber = 1;
    SetBrushType(0);
    selected = nullptr;
    mode = EDIT_TILES;
    tileBrush = 0;
    message.clear();
    messageTime = 0.0f;
    level.LoadLevel(levelNumber);
    level.scrollX = 0.0f;
    parkedWorks.clear();
    MarkClean();

    // Work autosaved by an earlier run that ended before it was saved.
    offer.clear();
    for (int n = 1; n <= kAutosaveScan; ++n)
        if (platform::FileExists(AutosavePath(n))) offer.push_back(n);
    return true;
}

void CGSEdit::Exit() {
    EndStroke();
    // Leaving the editor ends a check under way (its process with it).
    if (check->Running()) check->Clear();
    if (!keepSession && !Dirty() && parkedWorks.empty()) return;
    const bool toPlay = keepSession;
    keepSession = false;
    Autosave(true);
    auto kept = std::make_unique<CGSEdit>();
    kept->TakeSession(*this);
    kept->backFromPlay = toPlay;
    KeptSession() = std::move(kept);
}

void CGSEdit::TakeSession(CGSEdit& from) {
    level.ClearUnits();
    level.pendingUnits.swap(from.level.pendingUnits);
    static_cast<Nuvo::Gamebase::TileLayer2D<int>&>(level) = from.level;
    level.scrollX = from.level.scrollX;
    tileBrush = from.tileBrush;
    levelNumber = from.levelNumber;
    mode = from.mode;
    SetBrushType(from.brushType);
    selected = from.selected;
    from.selected = nullptr;
    mouseX = from.mouseX;
    mouseY = from.mouseY;
    message.clear();
    messageTime = 0.0f;
    std::swap(history, from.history);
    baseline.swap(from.baseline);
    fileLoaded = from.fileLoaded;
    ++revision; // the "*" mark is worked out again
    autosavedRevision = 0;
    autosaveWritten = from.autosaveWritten;
    autosaveTimer = 0.0f;
    parkedWorks.swap(from.parkedWorks);
    offer.clear();
    showHelp = from.showHelp;
    showHelpLine = from.showHelpLine;
    keepSession = false;
    // The check's result, marks and run stay: the level is the one it checked.
    std::swap(check, from.check);
    checkRevision = revision;
}

void CGSEdit::MarkClean() {
    EndStroke();
    history.Clear();
    fileLoaded = platform::FileExists(Nuvo::ReadableDataPath(CLevel::LevelName(levelNumber)));
    baseline = fileLoaded ? level.FileBytes() : std::vector<uint8_t>();
    ++revision;
    autosaveWritten = platform::FileExists(AutosavePath(levelNumber));
    autosaveTimer = 0.0f;
}

bool CGSEdit::Dirty() {
    if (checkedRevision != revision) {
        checkedRevision = revision;
        dirty = !fileLoaded || level.FileBytes() != baseline;
    }
    return dirty;
}

void CGSEdit::Autosave(bool now) {
    if (!Dirty()) {
        // Back at what the file holds (saved, or undone): no autosave is needed any more.
        if (autosaveWritten) platform::RemoveFile(AutosavePath(levelNumber));
        autosaveWritten = false;
        return;
    }
    if (autosaveWritten && autosavedRevision == revision) return;
    if (!now && autosaveTimer < kAutosaveDelay) return;
    autosaveTimer = 0.0f;
    if (level.SaveLevelFile(AutosavePath(levelNumber))) {
        autosaveWritten = true;
        autosavedRevision = revision;
    }
}

void CGSEdit::HandleOffer(const tEditInput& in) {
    if (in.Pressed(KEY_Y)) {
        RestoreOffer();
    } else if (in.Pressed(KEY_N)) {
        for (int n : offer)
            platform::RemoveFile(AutosavePath(n));
        offer.clear();
        autosaveWritten = false;
    } else if (in.Pressed(KEY_ESCAPE)) {
        // Decided later: the files stay and are offered again.
        offer.clear();
        EventQueue::Instance().Post("App.ChangeState", std::string("GSMenu"));
    }
}

void CGSEdit::RestoreOffer() {
    const std::vector<int> numbers = offer;
    offer.clear();
    for (int n : numbers) {
        CLevel saved;
        saved.keepStoredFields = true;
        if (!saved.LoadLevelFile(AutosavePath(n))) continue;
        tParkedWork& work = parkedWorks[n];
        work.map = saved;
        work.units = CEditHistory::Records(saved.pendingUnits);
    }
    if (!parkedWorks.empty()) OpenLevel(parkedWorks.begin()->first);
}

void CGSEdit::ShowMessage(const std::string& text) {
    message = text;
    messageTime = kMessageTime;
}

void CGSEdit::Paint(int cx, int cy) {
    if (cx < 0 || cy < 0 || cx >= level.width || cy >= level.height) return;
    const int index = cx + cy * level.width;
    const int before = level.data[static_cast<size_t>(index)];
    if (before == tileBrush) return;
    level.SetTile(cx, cy, tileBrush);
    stroke.push_back({index, before, tileBrush});
    Changed();
}

void CGSEdit::EndStroke() {
    if (stroke.empty()) return;
    tEditStep step;
    step.cells.swap(stroke);
    step.selectedBefore = step.selectedAfter = CEditHistory::IndexOf(level.pendingUnits, selected);
    history.Push(std::move(step));
}

void CGSEdit::Undo() {
    EndStroke();
    const int index = history.Undo(level);
    if (index == -2) return;
    selected = CEditHistory::At(level.pendingUnits, index);
    Changed();
}

void CGSEdit::Redo() {
    EndStroke();
    const int index = history.Redo(level);
    if (index == -2) return;
    selected = CEditHistory::At(level.pendingUnits, index);
    Changed();
}

void CGSEdit::ScrollTo(const CUnit* unit) {
    if (unit == nullptr) return;
    const double worldX = static_cast<double>(unit->startX) + unit->x;
    const double left = level.scrollX;
    if (worldX >= left && worldX < left + kPageWidth) return;
    const double limit = std::max(0.0, static_cast<double>(level.width) * CLevel::kTileSize - kPageWidth);
    level.scrollX = static_cast<float>(std::clamp(worldX - kPageWidth / 2, 0.0, limit));
}

void CGSEdit::SetBrushType(int type) {
    delete brushUnit;
    brushType = type;
    brushUnit = CreateUnit(type);
}

void CGSEdit::OpenLevel(int number) {
    // Unsaved work of the level being left is kept (and autosaved) until its number comes back.
    EndStroke();
    if (Dirty()) {
        Autosave(true);
        tParkedWork& work = parkedWorks[levelNumber];
        work.map = level;
        work.units = CEditHistory::Records(level.pendingUnits);
    }
    levelNumber = number;
    level.ClearUnits();
    selected = nullptr;
    level.LoadLevel(levelNumber);
    level.SortPending();
    MarkClean();
    auto kept = parkedWorks.find(levelNumber);
    if (kept != parkedWorks.end()) {
        static_cast<Nuvo::Gamebase::TileLayer2D<int>&>(level) = kept->second.map;
        CEditHistory::Rebuild(level, kept->second.units);
        parkedWorks.erase(kept);
        Changed();
    }
}

void CGSEdit::Reinit(CUnit* unit) {
    // Some units place themselves in Init (a bird of one kind moves up 20 pixels); in the editor the
    // stored position is what the user set, so a parameter change must not move the unit.
    const float x = unit->x;
    const float y = unit->y;
    unit->Init();
    unit->x = x;
    unit->y = y;
}

void CGSEdit::DuplicateSelected() {
    if (selected == nullptr) return;
    CUnit* copy = CreateUnit(selected->type);
    if (copy == nullptr) return;
    copy->x = selected->x;
    copy->y = selected->y;
    copy->startX = selected->startX;
    copy->group = selected->group;
    copy->hp = selected->hp;
    copy->extra1 = selected->extra1;
    copy->extra2 = selected->extra2;
    copy->extra3 = selected->extra3;
    copy->extra4 = selected->extra4;
    copy->pickup = selected->pickup;
    copy->flags = selected->flags;
    level.pendingUnits.push_back(copy);
    Reinit(copy);
    selected = copy;
}

CUnit* CGSEdit::UnitAt(int worldX, int worldY) const {
    for (CUnit* u : level.pendingUnits) {
        const tHitBox box = u->GetHitBox();
        const int64_t left = static_cast<int64_t>(box.left) + u->startX;
        const int64_t right = static_cast<int64_t>(box.right) + u->startX;
        if (worldX >= left && worldX < right && worldY >= box.top && worldY < box.bottom) return u;
    }
    return nullptr;
}

bool CGSEdit::Save() {
    if (level.SaveLevel(levelNumber)) {
        // Play brings its own ship: one stored in the level is a second one.
        int ships = 0;
        for (const CUnit* u : level.pendingUnits)
            if (u->type == CUnit::TYPE_PLAYER) ++ships;
        if (ships > 0) {
            ContentWarning("level %d saved with %d ship unit(s); play adds its own ship", levelNumber, ships);
            ShowMessage("SAVED WITH " + std::to_string(ships) + " SHIP UNIT");
        } else {
            ShowMessage("SAVED");
        }
        fileLoaded = true;
        baseline = level.FileBytes();
        ++revision;
        Autosave(true); // clean now: the autosave goes
        // A demo keeps the level files as they were at its start: the player has to know.
        if (platform::journal::Recording())
            ContentWarning("level %d was saved while recording a demo; the demo plays only with the level as it "
                           "was before this save",
                           levelNumber);
        return true;
    }
    // The old file is still there; the user has to know that the changes are not.
    message = "SAVE FAILED";
    messageTime = kMessageTime;
    return false;
}

tEditInput CGSEdit::ReadInput() {
    tEditInput in;
    CVantor* app = CVantor::Get();
    XBasicInput* input = app != nullptr ? app->GetInput() : nullptr;
    if (input == nullptr) return in;
    for (int code : kEditorKeys) {
        const bool pressed = input->ReleasedKeyPressed(code);
        in.pressed[code] = pressed;
        in.held[code] = pressed || input->KeyPressed(code);
    }
    in.ctrl = input->CtrlPressed();
    in.shift = input->ShiftPressed();

    // Client coordinates to page pixels, through the rectangle the page is shown in (with the
    // borders of full screen).
    app->ClientToPage(input->MouseX(), input->MouseY(), in.mouseX, in.mouseY);
    return in;
}

void CGSEdit::Update(float dt) {
    if (swallowHeld) {
        // The key that ended the check's run, and its repeats, do nothing here: the input service
        // started over sees it in its first polls, so a few passes go by before keys count again.
        const tEditInput held = ReadInput();
        check->Poll();
        if (swallowPasses > 0) --swallowPasses;
        if (swallowPasses > 0 || held.held.any()) return;
        swallowHeld = false;
    }
    Step(ReadInput(), dt);
}

void CGSEdit::StartCheck() {
    EndStroke();
    check->Start(level, levelNumber);
    checkRevision = revision;
}

void CGSEdit::PlayCheckRun() {
    if (check->Running()) {
        ShowMessage("CHECK STILL RUNNING");
        return;
    }
    if (!check->HasRun()) {
        ShowMessage("NO RUN: F6 CHECKS");
        return;
    }
    EndStroke();
    std::string why;
    keepSession = true;
    if (!Vantor::Attract::PlayCheckRun(check->RunPath(), check->PlayedAs(), check->LevelPath(), "GSEdit", why)) {
        keepSession = false;
        Warning("CGSEdit::PlayCheckRun %s cannot be played: %s", check->RunPath().c_str(), why.c_str());
        ShowMessage("RUN CANNOT BE PLAYED");
    }
}

void CGSEdit::Step(const tEditInput& in, float dt) {
    if (messageTime > 0.0f) {
        messageTime -= dt;
        if (messageTime <= 0.0f) {
            messageTime = 0.0f;
            message.clear();
        }
    }

    check->Poll();

    // 1. The mouse in page coordinates.
    const int mx = in.mouseX;
    const int my = in.mouseY;
    mouseX = mx;
    mouseY = my;

    // Autosaved work of an earlier run is offered first: Y takes it back, N drops it.
    if (!offer.empty()) {
        HandleOffer(in);
        return;
    }
    if (in.Pressed(KEY_F1)) showHelp = !showHelp;
    if (in.Pressed(KEY_TAB)) showHelpLine = !showHelpLine;
    if (in.ctrl && in.Pressed(KEY_Z)) {
        if (in.shift)
            Redo();
        else
            Undo();
    }
    if (in.ctrl && in.Pressed(KEY_Y)) Redo();

    // Unit edits are found by comparing the stored fields before and after the rules below.
    const int levelBefore = levelNumber;
    bool reloaded = false;
    const tUnitList unitsBefore = CEditHistory::Records(level.pendingUnits);
    const int selectedBefore = CEditHistory::IndexOf(level.pendingUnits, selected);
    // Painting and picking only where the play field is on the page: a dragged mouse may report
    // positions outside the window.
    const bool overField = mx >= 0 && mx < kPageWidth && my >= 0 && my < kPlayFieldHeight;

    // 2, 3. The level number.
    if (in.Pressed(kKeyPlus) && levelNumber < INT_MAX) OpenLevel(levelNumber + 1);
    if (in.Pressed(KEY_MINUS) && levelNumber > 1) OpenLevel(levelNumber - 1);

    // 4. Modes: tiles <-> units <-> properties.
    if (in.Pressed(KEY_M)) {
        if (mode == EDIT_TILES)
            mode = EDIT_UNITS;
        else if (mode == EDIT_UNITS)
            mode = EDIT_TILES;
    }
    if (in.Pressed(KEY_SPACE)) {
        if (mode == EDIT_UNITS)
            mode = EDIT_PROPERTIES;
        else if (mode == EDIT_PROPERTIES)
            mode = EDIT_UNITS;
    }

    int scroll = static_cast<int>(level.scrollX);

    // 5. Tile mode.
    if (mode == EDIT_TILES) {
        if (in.Pressed(KEY_ADD)) tileBrush = (tileBrush + 1) % kTileCount;
        if (in.Pressed(KEY_SUBTRACT)) tileBrush = (tileBrush + kTileCount - 1) % kTileCount;
        const int cx = (scroll + mx) / CLevel::kTileSize;
        const int cy = my / CLevel::kTileSize;
        if (in.Held(KEY_MOUSE_BUTTON_LEFT) && overField) Paint(cx, cy);
        if (in.Held(KEY_MOUSE_BUTTON_RIGHT) && overField) {
            // A damaged file may hold numbers that name no tile; those are not taken as the brush.
            const int value = level.GetTile(cx, cy);
            if (value >= 0 && value < kTileCount) tileBrush = value;
        }
    }

    // 6. Unit mode.
    if (mode == EDIT_UNITS) {
        if (in.Pressed(KEY_DELETE) && selected != nullptr) {
            level.pendingUnits.remove(selected);
            delete selected;
            selected = nullptr;
        }
        if (in.Pressed(KEY_ADD)) SetBrushType((brushType + 1) % kUnitTypes);
        if (in.Pressed(KEY_SUBTRACT)) SetBrushType((brushType + kUnitTypes - 1) % kUnitTypes);
        if (in.Pressed(KEY_MOUSE_BUTTON_LEFT)) {
            selected = nullptr;
            if (CUnit* hit = UnitAt(scroll + mx, my)) {
                selected = hit;
                if (in.ctrl) DuplicateSelected();
            } else if (CUnit* unit = CreateUnit(brushType)) {
                // Stored x is the offset from the view's left edge at spawn time: 160 enters from
                // the right edge, and the unit spawns when the view's left edge reaches startX.
                unit->x = static_cast<float>(kPageWidth);
                unit->y = static_cast<float>(my);
                unit->startX = mx + scroll - kPageWidth;
                level.pendingUnits.push_back(unit);
                selected = unit;
            }
        }
        if (in.Pressed(KEY_MOUSE_BUTTON_RIGHT)) selected = nullptr;
    }

    // 7. Back to the menu.
    if (in.Pressed(KEY_ESCAPE)) EventQueue::Instance().Post("App.ChangeState", std::string("GSMenu"));

    const bool moveUnit = mode == EDIT_UNITS && selected != nullptr;

    // 8. Left: move the selected unit's start one pixel per press, or scroll the view.
    if (in.Held(KEY_LEFT)) {
        if (moveUnit) {
            if (in.Pressed(KEY_LEFT)) {
                if (in.ctrl) DuplicateSelected();
                StepField(selected->startX, -1);
                level.SortPending();
            }
        } else {
            level.scrollX -= kScrollSpeed * dt;
            if (level.scrollX < 0.0f) level.scrollX = 0.0f;
        }
    }

    // 9. Right: the same to the right; the view stops at the map's end.
    if (in.Held(KEY_RIGHT)) {
        if (moveUnit) {
            if (in.Pressed(KEY_RIGHT)) {
                if (in.ctrl) DuplicateSelected();
                StepField(selected->startX, 1);
                level.SortPending();
            }
        } else {
            level.scrollX += kScrollSpeed * dt;
            // A map narrower than the page does not scroll at all.
            const float limit =
                std::max(0.0f, static_cast<float>(level.width) * CLevel::kTileSize - kPageWidth);
            if (level.scrollX > limit) level.scrollX = limit;
        }
    }

    // 10. Up and Down move the selected unit by a pixel.
    if (mode == EDIT_UNITS && selected != nullptr) {
        if (in.Pressed(KEY_UP)) {
            if (in.ctrl) DuplicateSelected();
            selected->y -= 1.0f;
        }
        if (in.Pressed(KEY_DOWN)) {
            if (in.ctrl) DuplicateSelected();
            selected->y += 1.0f;
        }
    }

    // 11. 1 and 2 walk through the units.
    if ((mode == EDIT_UNITS || mode == EDIT_PROPERTIES) && selected != nullptr &&
        !level.pendingUnits.empty()) {
        auto& list = level.pendingUnits;
        if (in.Pressed(KEY_1)) {
            auto it = std::find(list.begin(), list.end(), selected);
            if (it != list.end()) ++it;
            selected = it != list.end() ? *it : list.front();
            ScrollTo(selected);
        }
        if (in.Pressed(KEY_2)) {
            auto it = std::find(list.begin(), list.end(), selected);
            if (it == list.end() || it == list.begin()) it = list.end();
            selected = *--it;
            ScrollTo(selected);
        }
    }

    // 12. Property mode: each key steps its field, down with Shift.
    if (mode == EDIT_PROPERTIES && selected != nullptr) {
        const int d = in.shift ? -1 : 1;
        CUnit* u = selected;
        if (in.Pressed(KEY_G)) StepField(u->group, d);
        if (in.Pressed(KEY_S)) StepField(u->startX, d);
        if (in.Pressed(KEY_H)) StepField(u->hp, d);
        bool changed = false;
        struct {
            int key;
            int32_t* field;
        } const parameters[] = {
            {KEY_E, &u->extra1}, {KEY_D, &u->extra2}, {KEY_C, &u->extra3},
            {KEY_V, &u->extra4}, {KEY_P, &u->pickup},
        };
        for (const auto& p : parameters) {
            if (in.Pressed(p.key)) {
                StepField(*p.field, d);
                changed = true;
            }
        }
        if (in.Pressed(KEY_F)) {
            StepField(u->flags, d);
            changed = true;
        }
        // The unit's look follows its parameters.
        if (changed) Reinit(u);
    }

    // 13. Save.
    if (in.Pressed(KEY_F2)) Save();

    // 14. Reload: unsaved unit changes are dropped (the map is replaced only if the file has one).
    if (in.Pressed(KEY_F4)) {
        level.LoadLevel(levelNumber);
        selected = nullptr;
        MarkClean();
        reloaded = true;
    }

    // Test play of the level as it is now, from the view's position; play returns here.
    if (in.Pressed(KEY_F5)) {
        EndStroke();
        keepSession = true;
        Vantor::StartTestPlay(level, levelNumber, static_cast<int>(level.scrollX), "GSEdit");
    }

    // One undo step per unit edit; a paint stroke is one step when the button is let go.
    if (levelNumber == levelBefore && !reloaded) {
        tUnitList unitsAfter = CEditHistory::Records(level.pendingUnits);
        if (unitsAfter != unitsBefore) {
            tEditStep step;
            step.unitsBefore = std::make_shared<const tUnitList>(unitsBefore);
            step.unitsAfter = std::make_shared<const tUnitList>(std::move(unitsAfter));
            step.selectedBefore = selectedBefore;
            step.selectedAfter = CEditHistory::IndexOf(level.pendingUnits, selected);
            history.Push(std::move(step));
            Changed();
        }
    }
    if (mode != EDIT_TILES || !in.Held(KEY_MOUSE_BUTTON_LEFT)) EndStroke();

    // Level check: any change since it started ends it and takes its marks away.
    if (revision != checkRevision && check->GetPhase() != Vantor::CEditCheck::Phase::Idle) check->Clear();
    if (in.Pressed(KEY_F6)) StartCheck();
    if (in.Pressed(KEY_F7) && !in.Pressed(KEY_F5)) PlayCheckRun();

    autosaveTimer += dt;
    Autosave(false);
}

void CGSEdit::DrawText(Graphic::GFXPage& page, int x, int y, const std::string& text) const {
    if (CVantor* app = CVantor::Get()) app->font.PutString(&page, x, y, text);
}

void CGSEdit::Render(Graphic::GFXPage& page) {
    char text[64];
    auto put = [&](int x, int y, const char* format, auto... values) {
        std::snprintf(text, sizeof text, format, values...);
        DrawText(page, x, y, text);
    };
    const int scroll = static_cast<int>(level.scrollX);
    const int mx = mouseX;
    const int my = mouseY;
    const std::string& checkText = check->Status();
    const bool showReadouts = message.empty() && checkText.empty();

    if (mode == EDIT_PROPERTIES && selected != nullptr) {
        RenderProperties(page);
    } else {
        level.Draw(page);

        // Pending units show at the world position their stored values describe.
        for (CUnit* u : level.pendingUnits) {
            const float storedX = u->x;
            u->x = static_cast<float>(u->startX) + storedX;
            u->Draw(&level, &page);
            u->x = storedX;
        }

        // Units that are no part of a level (the ship, shots, explosions) are marked in red.
        for (CUnit* u : level.pendingUnits) {
            const Vantor::tUnitTypeInfo* info = Vantor::UnitTypeInfo(u->type);
            if (info != nullptr && info->levelUnit) continue;
            const tHitBox box = u->GetHitBox();
            const int64_t shift = static_cast<int64_t>(u->startX) - scroll;
            if (box.right + shift < 0 || box.left + shift >= kPageWidth) continue;
            const int left = static_cast<int>(box.left + shift);
            const int right = static_cast<int>(box.right + shift);
            const uint32_t red = page.MapColor(0xFFFF2020);
            page.Rectangle(left - 1, box.top - 1, right + 1, box.bottom + 1, red);
        }

        DrawHardSpots(page, scroll);

        if (selected != nullptr) {
            const tHitBox box = selected->GetHitBox();
            // In 64 bits and held near the page: a stored start far away must not wrap the box.
            const int64_t shift = static_cast<int64_t>(selected->startX) - scroll;
            auto near = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 20), 1 << 20)); };
            page.Rectangle(near(box.left + shift), near(box.top), near(box.right + shift), near(box.bottom),
                           page.MapColor(0xFFFF00FF));
        }

        if (mode == EDIT_UNITS) {
            if (brushUnit != nullptr) {
                brushUnit->x = static_cast<float>(mx) + level.scrollX - 5.0f;
                brushUnit->y = static_cast<float>(my - 5);
                brushUnit->Draw(&level, &page);
            }
            if (showReadouts) {
                put(0, kStatusY, "%d", scroll);
                put(40, kStatusY, "%d,%d", scroll + mx, my);
                if (selected != nullptr)
                    put(90, kStatusY, "%lld,%d",
                        static_cast<long long>(CUnit::Pixel(selected->x)) + selected->startX,
                        CUnit::Pixel(selected->y));
            }
        } else if (mode == EDIT_TILES) {
            if (Graphic::Image* tile = GameData().Tile(tileBrush); tile != nullptr && tile->GetWidth() > 0)
                tile->PutImage(&page, mx - 4, my - 4, Graphic::PUT_AUTO);
            if (showReadouts) {
                put(0, kStatusY, "%d", scroll / CLevel::kTileSize);
                put(40, kStatusY, "%d,%d", (scroll + mx) / CLevel::kTileSize, my / CLevel::kTileSize);
            }
        }
    }

    if (!message.empty())
        DrawText(page, 0, kStatusY, message);
    else if (!checkText.empty())
        DrawText(page, 0, kStatusY, checkText);
    put(150, kStatusY, "%d", levelNumber);
    if (Dirty()) DrawText(page, 144, kStatusY, "*");

    CVantor* app = CVantor::Get();
    if (app == nullptr) return;
    if (!offer.empty()) {
        std::string numbers;
        for (int n : offer) {
            if (!numbers.empty()) numbers += ' ';
            numbers += std::to_string(n);
        }
        page.Box(0, 20, kPageWidth - 1, 60, page.MapColor(0xFF101828));
        DrawText(page, 4, 24, "UNSAVED WORK FOUND");
        DrawText(page, 4, 33, "LEVEL " + numbers);
        DrawText(page, 4, 42, "Y: RESTORE  N: DROP");
        DrawText(page, 4, 51, "ESCAPE: DECIDE LATER");
        return;
    }
    if (showHelp)
        Vantor::DrawEditHelp(page, app->font, mode);
    else if (showHelpLine && !(mode == EDIT_PROPERTIES && selected != nullptr))
        Vantor::DrawEditHelpLine(page, app->font, HelpLineY(), HelpLine());
}

void CGSEdit::DrawHardSpots(Graphic::GFXPage& page, int scroll) const {
    // A cross on each place the check's search died (red) or had to step back from (yellow).
    const uint32_t red = page.MapColor(0xFFFF3030);
    const uint32_t yellow = page.MapColor(0xFFFFE040);
    for (const Vantor::CEditCheck::tHardSpot& spot : check->HardSpots()) {
        const int x = spot.x - scroll;
        const int y = spot.y;
        if (x < -3 || x > kPageWidth + 3 || y < -3 || y > kPlayFieldHeight + 3) continue;
        const uint32_t colour = spot.death ? red : yellow;
        page.ClipLine(x - 2, y - 2, x + 2, y + 2, colour);
        page.ClipLine(x - 2, y + 2, x + 2, y - 2, colour);
    }
}

// The help line covers the top tile row; with the mouse on that row it moves to the play field's
// bottom row, so the top row can be seen and painted.
int CGSEdit::HelpLineY() const {
    return mouseY >= 0 && mouseY < Vantor::kEditHelpLineHeight ? kPlayFieldHeight - Vantor::kEditHelpLineHeight : 0;
}

std::string CGSEdit::HelpLine() const {
    auto typeName = [](int type) {
        const Vantor::tUnitTypeInfo* info = Vantor::UnitTypeInfo(type);
        std::string name = Vantor::UnitShortName(type);
        if (info == nullptr || !info->levelUnit) name += " (NO ENEMY)";
        return name;
    };
    if (mode == EDIT_TILES) return "TILES  BRUSH " + std::to_string(tileBrush) + "  F1 KEYS";
    std::string line = mode == EDIT_UNITS ? "UNITS  " : "PROPS  ";
    if (selected != nullptr)
        line += "SEL " + typeName(selected->type);
    else
        line += "PUT " + typeName(brushType);
    return line;
}

void CGSEdit::RenderProperties(Graphic::GFXPage& page) {
    // Only the selected unit's fields; the level is not drawn. Right of each extra field what the
    // unit's class makes of it, and right of the group the unit's type.
    const CUnit* u = selected;
    char text[64];
    auto put = [&](int x, int y, const char* format, auto... values) {
        std::snprintf(text, sizeof text, format, values...);
        DrawText(page, x, y, text);
    };
    put(0, 0, "GROUP %d", u->group);
    put(0, 10, "START AT X %d", u->startX);
    put(0, 20, "HP %d", u->hp);
    put(0, 30, "EXTRA1 %d", u->extra1);
    put(0, 40, "EXTRA2 %d", u->extra2);
    put(0, 50, "EXTRA3 %d", u->extra3);
    put(0, 60, "EXTRA4 %d", u->extra4);
    put(0, 70, "PICKUP %d", u->pickup);
    put(0, 80, "FLAGS %08X", static_cast<unsigned>(u->flags));

    const Vantor::tUnitTypeInfo* info = Vantor::UnitTypeInfo(u->type);
    if (info != nullptr) {
        for (int i = 0; i < 4; ++i)
            if (info->extra[i][0] != '\0') DrawText(page, 78, 30 + 10 * i, info->extra[i]);
    }
    DrawText(page, 78, 0, Vantor::UnitShortName(u->type));
    if (info == nullptr || !info->levelUnit) DrawText(page, 78, 20, "(NO ENEMY)");
}
