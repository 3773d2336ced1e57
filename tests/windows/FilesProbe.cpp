// filesprobe.exe FOLDER: the Windows files and folders of the platform, checked in an empty FOLDER
// under Wine. Saves start with CreateReplacement (a new file made exclusively under an
// unpredictable name beside the target, keeping its attributes; a read-only target refused before
// anything is made); FolderWritable answers by creating a file that goes away; the per-user
// folders are absolute folders. Prints each failed check; exit status 0 when all hold.
#include "platform/Files.h"
#include "platform/PngFile.h"
#include "platform/UserFolders.h"
#include "platform/win32/Win32Api.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Counts failed checks across the whole run; wmain turns it into the exit status.
int g_failures = 0;

// A failure is only counted and the run goes on, so one broken step can make later checks fail as
// well.
void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++g_failures;
}

// Lists files and subfolders alike, hidden ones included, without the "." and ".." entries. A
// folder that cannot be listed gives an empty result, just like an empty one, so wmain asks
// IsFolder first.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW(platform::win32::Widen(folder + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = platform::win32::Narrow(data.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
    return names;
}

// A short write counts as a failure, since the returned count must equal the full length.
bool WriteAll(platform::FileHandle f, const std::string& text) {
    return platform::FileWrite(f, text.data(), static_cast<int64_t>(text.size())) ==
           static_cast<int64_t>(text.size());
}

std::string ReadAll(const std::string& name) {
    platform::FileHandle f = platform::FileOpen(name, platform::FileMode::Read);
    // The marker differs from the contents the checks expect, so a missing file fails a comparison
    // instead of passing as an empty one.
    if (f == nullptr) return "<none>";
    std::string text(static_cast<size_t>(platform::FileSize(f)), '\0');
    platform::FileRead(f, text.data(), static_cast<int64_t>(text.size()));
    platform::FileClose(f);
    return text;
}

bool SetAttributes(const std::string& name, DWORD attributes) {
    return ::SetFileAttributesW(platform::win32::Widen(name).c_str(), attributes) != 0;
}

DWORD Attributes(const std::string& name) {
    return ::GetFileAttributesW(platform::win32::Widen(name).c_str());
}

// The steps build on each other: level.dat made by the first part is the target of the hidden and
// read-only parts, and the entry counts assume that the folder started empty.
void Replacements(const std::string& dir) {
    const std::string level = dir + "\\level.dat";
    std::string t1, t2, final1, final2;
    // Starts at -1 so that the check for 0 shows that a successful call really sets it.
    int error = -1;
    platform::FileHandle f1 = platform::CreateReplacement(level, t1, final1, &error);
    // Made while the first replacement is still open, so both exist at once for one target.
    platform::FileHandle f2 = platform::CreateReplacement(level, t2, final2);
    Check(f1 != nullptr && f2 != nullptr && error == 0, "two replacements of a new file are created");
    Check(t1 != t2 && final1 == level && final2 == level, "under different names, for the same target");
    // Of the 18 extra characters, two are the dots around "level.dat" and twelve the random part;
    // the remaining four are covered only by the length.
    Check(t1.rfind(dir + "\\.level.dat.", 0) == 0 && t1.size() == level.size() + 18,
          "beside the target, with twelve random characters");
    Check(f1 && WriteAll(f1, "first") && platform::FileFlush(f1), "the new file takes its contents");
    // Both handles are closed before the rename and the removal, because Windows refuses these for
    // a file held open without delete sharing.
    platform::FileClose(f1);
    platform::FileClose(f2);
    Check(platform::RenameOver(t1, final1) && ReadAll(level) == "first",
          "and replaces the target in one step");
    // The one entry left is level.dat itself.
    Check(platform::RemoveFile(t2) && FilesIn(dir).size() == 1,
          "a replacement given up leaves nothing behind");

    // A hidden target stays hidden.
    Check(SetAttributes(level, FILE_ATTRIBUTE_HIDDEN), "(the level is made hidden)");
    platform::FileHandle f3 = platform::CreateReplacement(level, t1, final1);
    Check(f3 && WriteAll(f3, "second"), "a hidden target is replaced");
    platform::FileClose(f3);
    // After the rename the name belongs to the new file, so the hidden attribute is found only if
    // it was carried over from the old one.
    Check(platform::RenameOver(t1, final1) && ReadAll(level) == "second" &&
              (Attributes(level) & FILE_ATTRIBUTE_HIDDEN) != 0,
          "and the new file is hidden too");

    // A read-only target: refused with access denied, nothing created, the old file kept.
    Check(SetAttributes(level, FILE_ATTRIBUTE_READONLY), "(the level is made read-only)");
    error = 0;
    // t1 and final1 still hold the names from the previous call; finding them empty shows that the
    // refused call clears them.
    Check(platform::CreateReplacement(level, t1, final1, &error) == nullptr && error == ERROR_ACCESS_DENIED &&
              t1.empty() && final1.empty(),
          "a read-only target is refused with access denied");
    const uint32_t pixel = 0x123456;
    Check(!platform::WritePng(level, &pixel, 1, 1), "a PNG is not written over a read-only file");
    Check(FilesIn(dir).size() == 1 && ReadAll(level) == "second", "and the old file stays as it was");
    // Takes the read-only mark off again, as Windows will not delete a file that has it.
    SetAttributes(level, FILE_ATTRIBUTE_NORMAL);

    // A folder is no file to replace.
    platform::MakeFolder(dir + "\\sub");
    error = 0;
    Check(platform::CreateReplacement(dir + "\\sub", t1, final1, &error) == nullptr && error != 0,
          "a folder is refused");
    Check(platform::CreateReplacement(dir + "\\missing\\x.dat", t1, final1, &error) == nullptr && error != 0,
          "a target in a missing folder is refused");

    // PNG files go the same way.
    const uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x800000FF, 0xFFFFFFFF};
    Check(platform::WritePng(dir + "\\a.png", pixels, 2, 2) &&
              platform::WritePngWithAlpha(dir + "\\b.png", pixels, 2, 2),
          "PNG files are written");
    // A PNG file starts with one non-text byte followed by the letters "PNG", hence the offset 1.
    // The four entries are level.dat, sub, a.png and b.png.
    Check(ReadAll(dir + "\\a.png").substr(1, 3) == "PNG" && ReadAll(dir + "\\b.png").substr(1, 3) == "PNG" &&
              FilesIn(dir).size() == 4,
          "as complete PNG files, with no temporary file left");
}

// Runs after Replacements and needs the level.dat it leaves; without that file the "not a folder"
// check would only repeat the one for a missing path.
void Folders(const std::string& dir) {
    // Compared with a second count rather than a fixed number, so this check does not depend on
    // what Replacements left.
    const size_t before = FilesIn(dir).size();
    Check(platform::FolderWritable(dir), "the test folder is writable");
    Check(FilesIn(dir).size() == before, "and asking leaves no file there");
    Check(!platform::FolderWritable(dir + "\\level.dat"), "a file is not a writable folder");
    Check(!platform::FolderWritable(dir + "\\missing"), "a missing folder is not writable");
    const std::string config = platform::UserConfigFolder(), data = platform::UserDataFolder();
    std::printf("config folder %s, data folder %s\n", config.c_str(), data.c_str());
    Check(platform::IsAbsolutePath(config) && platform::IsFolder(config),
          "the settings folder is a full path");
    Check(platform::IsAbsolutePath(data) && platform::IsFolder(data), "the data folder is a full path");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: filesprobe EMPTY_FOLDER\n");
        return 2;
    }
    const std::string dir = platform::win32::Narrow(argv[1]);
    // An occupied folder is refused because Replacements checks for exact totals of 1 and 4
    // entries.
    if (!platform::IsFolder(dir) || !FilesIn(dir).empty()) {
        std::fprintf(stderr, "%s is no empty folder\n", dir.c_str());
        return 2;
    }
    Replacements(dir);
    Folders(dir);
    std::printf("%d failed\n", g_failures);
    // Status 1 means failed checks; 2 is kept for a wrong call, where no check ran.
    return g_failures == 0 ? 0 : 1;
}
