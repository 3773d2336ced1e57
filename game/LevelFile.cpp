// The level file: a sequence of chunks (u16 id, u32 length, data). Id 1 holds the map, id 2 one
// unit; other ids are skipped. Loading is defensive: truncated fields read as 0, a map of an
// impossible size is refused, and nothing larger than the file itself is ever allocated.

#include "framework/ContentWarning.h"
#include "framework/Debug.h"
#include "framework/FileChunk.h"
#include "framework/FileStream.h"
#include "framework/MemoryStream.h"
#include "framework/ProgramPath.h"
#include "framework/UserFiles.h"
#include "game/Level.h"

#include <algorithm>
#include <cmath>

using Nuvo::IO::AtomicFileStream;
using Nuvo::IO::FileChunk;
using Nuvo::IO::FileStream;

namespace {

constexpr uint16_t kChunkMap = 1;
constexpr uint16_t kChunkUnit = 2;
constexpr uint32_t kUnitChunkSize = 48;

// A stored position: not a number reads as 0, and a far one is brought back to a range the game
// can place and draw.
float StoredPosition(float v) {
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp(v, -CUnit::kMaxPosition, CUnit::kMaxPosition);
}

} // namespace

std::string CLevel::LevelName(int number) {
    return "data\\level" + std::to_string(number) + ".dat";
}

std::string CLevel::LevelPath(int number) {
    return MakePath(LevelName(number));
}

namespace {
// The level file the editor's check played, shown in its place (number 0: none).
struct tPlayedFile {
    int number = 0;
    std::string path;
};
tPlayedFile& PlayedFile() {
    static tPlayedFile file;
    return file;
}
} // namespace

// An installed game keeps edited levels in the user's data folder and prefers them (UserFiles.h).
std::string CLevel::PlayedPath(int number) {
    const tPlayedFile& played = PlayedFile();
    if (played.number != 0 && played.number == number) return played.path;
    return Nuvo::ReadableDataPath(LevelName(number));
}

void CLevel::SetPlayedFile(int number, const std::string& path) {
    PlayedFile() = path.empty() ? tPlayedFile{} : tPlayedFile{number, path};
}

void CLevel::LoadLevel(int number) {
    const std::string path = PlayedPath(number);
    if (!LoadLevelFile(path)) ContentWarning("level file %s missing or unreadable", path.c_str());
}

bool CLevel::SaveLevel(int number) {
    return SaveLevelFile(Nuvo::WritableDataPath(LevelName(number)));
}

bool CLevel::LoadLevelFile(const std::string& path) {
    ClearUnits();

    FileStream file;
    if (!file.Open(path, Nuvo::IO::MODE_READ)) return false;

    const int64_t size = file.GetSize();
    for (;;) {
        uint16_t id = file.ReadU16();
        uint32_t length = file.ReadU32();
        if (file.IsEof()) break;
        int64_t position = file.Tell();
        if (position < 0 || position >= size) break; // a header without data ends the file

        // Only what the file really holds is read; a truncated chunk reads as zeros past its end.
        uint64_t available = static_cast<uint64_t>(size - position);
        size_t count = static_cast<size_t>(std::min<uint64_t>(length, available));
        FileChunk chunk(id);
        chunk.GetData().Resize(count);
        int64_t got = count ? file.Read(chunk.GetData().Data(), static_cast<int64_t>(count)) : 0;
        if (got < 0) got = 0;
        chunk.GetData().Resize(static_cast<size_t>(got));

        if (id == kChunkMap) {
            chunk.ReadU32(); // reserved
            int32_t w = chunk.ReadI32();
            int32_t h = chunk.ReadI32();
            int64_t cells = static_cast<int64_t>(w) * static_cast<int64_t>(h);
            if (w < 0 || h < 0 || cells > kMaxCells) {
                Error("CLevel::LoadLevel map of %d x %d cells refused in %s\n", w, h, path.c_str());
                ContentWarning("level file %s damaged: map of %d x %d cells refused", path.c_str(), w, h);
                continue; // the old map stays
            }
            size_t stored = chunk.GetData().Size() >= 12 ? (chunk.GetData().Size() - 12) / 4 : 0;
            if (static_cast<uint64_t>(cells) > stored && w > 0) {
                // No more is allocated than the file fills: the map is cut to the rows it holds.
                const int32_t rows = static_cast<int32_t>((stored + static_cast<size_t>(w) - 1) / static_cast<size_t>(w));
                Error("CLevel::LoadLevel map of %d x %d cells holds only %zu; cut to %d x %d in %s\n", w, h,
                      stored, w, rows, path.c_str());
                ContentWarning("level file %s damaged: map of %d x %d cells holds only %zu", path.c_str(), w, h, stored);
                h = rows;
                cells = static_cast<int64_t>(w) * rows;
            }
            Create(w, h);
            const uint8_t* bytes = chunk.GetData().Data();
            size_t n = std::min<size_t>(static_cast<size_t>(cells), stored);
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* p = bytes + 12 + i * 4;
                data[i] = static_cast<int32_t>(
                    static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
            }
        } else if (id == kChunkUnit) {
            CUnit* unit = CreateUnit(chunk.ReadI32());
            if (!unit) continue;
            unit->startX = chunk.ReadI32();
            unit->x = StoredPosition(chunk.ReadF32());
            unit->y = StoredPosition(chunk.ReadF32());
            unit->hp = chunk.ReadI32();
            unit->group = chunk.ReadI32();
            unit->extra1 = chunk.ReadI32();
            unit->extra2 = chunk.ReadI32();
            unit->extra3 = chunk.ReadI32();
            unit->extra4 = chunk.ReadI32();
            unit->pickup = chunk.ReadI32();
            unit->flags = chunk.ReadU32();
            pendingUnits.push_back(unit);
            if (keepStoredFields) {
                // Some units place themselves or fix their hp and flags in Init (a bird of one
                // kind moves 20 px up on every load); the editor must see and save the stored ones.
                const float x = unit->x, y = unit->y;
                const int32_t hp = unit->hp;
                const uint32_t flags = unit->flags;
                unit->Init();
                unit->x = x;
                unit->y = y;
                unit->hp = hp;
                unit->flags = flags;
            } else {
                unit->Init();
            }
        }
    }
    file.Close();
    SortPending();
    return true;
}

// Writes the map chunk and one chunk per pending unit, in list order.
bool CLevel::WriteLevel(Nuvo::IO::IIOStream& out) const {
    FileChunk map(kChunkMap);
    map.GetData().Reserve(12 + data.size() * 4);
    map.WriteU32(0);
    map.WriteI32(width);
    map.WriteI32(height);
    for (int cell : data)
        map.WriteI32(cell);
    bool ok = map.WriteTo(out);

    for (const CUnit* u : pendingUnits) {
        FileChunk chunk(kChunkUnit);
        chunk.GetData().Reserve(kUnitChunkSize);
        chunk.WriteI32(u->type);
        chunk.WriteI32(u->startX);
        chunk.WriteF32(u->x);
        chunk.WriteF32(u->y);
        chunk.WriteI32(u->hp);
        chunk.WriteI32(u->group);
        chunk.WriteI32(u->extra1);
        chunk.WriteI32(u->extra2);
        chunk.WriteI32(u->extra3);
        chunk.WriteI32(u->extra4);
        chunk.WriteI32(u->pickup);
        chunk.WriteU32(u->flags);
        ok = chunk.WriteTo(out) && ok;
    }
    return ok;
}

std::vector<uint8_t> CLevel::FileBytes() const {
    Nuvo::IO::MemoryStream memory;
    memory.OpenWrite();
    WriteLevel(memory);
    const uint8_t* bytes = memory.GetData();
    const int64_t size = memory.GetSize();
    return bytes != nullptr && size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

bool CLevel::SaveLevelFile(const std::string& path) const {
    AtomicFileStream file;
    if (!file.OpenReplace(path)) {
        Error("CLevel::SaveLevel cannot create %s\n", path.c_str());
        return false;
    }
    WriteLevel(file);
    if (!file.Commit()) {
        Error("CLevel::SaveLevel could not write %s\n", path.c_str());
        return false;
    }
    return true;
}
