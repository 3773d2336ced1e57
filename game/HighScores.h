#pragma once
// The high-score table: the best ten runs (points, the level reached, the date, three initials),
// kept per user in scores.ini beside settings.ini. The file holds one key=value line per field
// ("Score1.Points=1234", "Score1.Level=2", "Score1.Date=2026-12-15", "Score1.Initials=ABC", ...
// up to Score10). It is written as every save is: a new file created exclusively beside the old
// one, renamed over it when complete. A damaged file is reported, kept as scores.ini.bad, and
// replaced by the entries that could still be read.
//
// Besides the table, the run that just ended waits here for the title screen, which offers it to
// the table (initials entry, then the table with the new row marked).

#include <cstdint>
#include <string>
#include <vector>

namespace Vantor {

struct tScoreEntry {
    uint32_t score = 0;
    int level = 1;        // the level the run reached, 1 and up
    std::string date;     // YYYY-MM-DD
    std::string initials; // three letters A-Z
    bool operator==(const tScoreEntry&) const = default;
};

class HighScores {
  public:
    static constexpr int kSize = 10;
    static constexpr const char* kFileName = "scores.ini";
    // Files bigger than this are not score tables.
    static constexpr int64_t kMaxFileBytes = 64 * 1024;

    // The table's file of this user (beside settings.ini).
    static std::string Path();

    // Reads the text of a table file. False when anything in it is damaged; `problem` says what,
    // and the entries that could be read are kept (sorted, at most ten).
    bool FromText(const std::string& text, std::string& problem);
    std::string ToText() const;

    // Reads `path`: a missing file is an empty table. False (with `problem`) when the file is
    // damaged or cannot be read.
    bool Read(const std::string& path, std::string& problem);
    // Writes `path` atomically; false when it could not be written (the old file stays).
    bool Write(const std::string& path) const;

    // The row a run with `score` points would take, -1 when it does not make the table (no
    // points, or no better than the tenth). A tie goes below the older entries.
    int RankOf(uint32_t score) const;
    // Puts the entry into its row (dropping the eleventh); its row, or -1 when it did not fit.
    int Insert(const tScoreEntry& entry);

    const std::vector<tScoreEntry>& Entries() const { return entries; }

    static bool ValidInitials(const std::string& initials);
    static bool ValidDate(const std::string& date);
    // Today's date as YYYY-MM-DD (local time).
    static std::string Today();

  private:
    std::vector<tScoreEntry> entries; // best first
};

// The table as the game uses it: read from Path(); a damaged file is reported (log and terminal),
// moved aside to scores.ini.bad and replaced by what could be read.
HighScores LoadHighScores();
// Writes the table to Path(); false when the write failed (the old file stays).
bool SaveHighScores(const HighScores& table);

// Detached while a demo is recorded or played (also by the attract mode): the table then reads as
// empty and nothing is written, so that a demo runs the same wherever it is played and changes
// no file.
void SetHighScoresDetached(bool on);
bool HighScoresDetached();

// The run that ended last and has not yet been offered to the table.
struct tFinishedRun {
    bool pending = false;
    uint32_t score = 0;
    int level = 1;
};
tFinishedRun& FinishedRun();
// Notes a run that ended with `score` points at `level` (nothing without points).
void NoteFinishedRun(uint32_t score, int level);
// The row of the table the last entry went into (-1: none), marked when the table shows.
int& MarkedRow();

} // namespace Vantor
