/*
 * Keeps the high-score table as text with four Score<N>.<Field> lines per entry, and carries a
 * finished run between the game states. Loading goes from Read to FromText, which checks each
 * entry and keeps the good ones even when it reports damage; LoadHighScores then writes the table
 * back from them. RankOf and Insert rely on the entries being sorted by falling score, which
 * FromText ensures. FinishedRun and MarkedRow are shared slots that one state fills and another
 * reads and clears.
 */
#include "game/HighScores.h"

#include "framework/ContentWarning.h"
#include "framework/FileStream.h"
#include "framework/UserFiles.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

namespace Vantor {

namespace {

// The position in this list is the field index that ParseKey returns and FromText uses, so a
// change of order must be made there too.
constexpr const char* kFields[4] = {"Points", "Level", "Date", "Initials"};
constexpr int kMaxLevel = 99;

// Accepts digits alone, without sign or spaces, though leading zeros pass. The limit of ten
// characters keeps strtoull from overflowing and still has room for the largest 32-bit score,
// 4294967295.
bool WholeNumber(const std::string& text, unsigned long long limit, unsigned long long& value) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return value <= limit;
}

// "Score<N>.<Field>" split into the row (0-based) and the field index; false for anything else.
bool ParseKey(const std::string& key, int& row, int& field) {
    if (key.rfind("Score", 0) != 0) return false;
    const size_t dot = key.find('.');
    if (dot == std::string::npos) return false;
    unsigned long long n = 0;
    // For "Score3.Level" the text between position 5 and the dot is "3", which gives row 2 and
    // field 1. "Score.Level" fails on the empty number and "Score11.Level" on the limit of ten.
    if (!WholeNumber(key.substr(5, dot - 5), HighScores::kSize, n) || n < 1) return false;
    const std::string name = key.substr(dot + 1);
    for (int f = 0; f < 4; ++f)
        if (name == kFields[f]) {
            row = static_cast<int>(n) - 1;
            field = f;
            return true;
        }
    return false;
}

// Strictly greater, as the sort functions require; equal scores count as equivalent, so
// stable_sort leaves them in their order.
bool Better(const tScoreEntry& a, const tScoreEntry& b) {
    return a.score > b.score;
}

// While set, loading gives an empty table and saving reports success, both without touching the
// file.
bool g_detached = false;

} // namespace

std::string HighScores::Path() {
    return Nuvo::SettingsFilePath(kFileName);
}

bool HighScores::ValidInitials(const std::string& initials) {
    return initials.size() == 3 &&
           std::all_of(initials.begin(), initials.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool HighScores::ValidDate(const std::string& date) {
    // The length is tested first, so the fixed positions up to 9 used below exist.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (date[i] < '0' || date[i] > '9') return false;
    const int month = std::atoi(date.substr(5, 2).c_str());
    const int day = std::atoi(date.substr(8, 2).c_str());
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The preset date stands if the local time can't be had, so the result still passes ValidDate.
// tm_year counts from 1900 and tm_mon from 0, hence the additions.
std::string HighScores::Today() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    char text[48] = "2000-01-01";
    if (local != nullptr)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
    return text;
}

// Works in two passes: the lines are first collected by row and field, so their order in the text
// doesn't matter, and then each row is checked as a whole. A false return doesn't mean an empty
// table: the entries that passed are kept, and LoadHighScores depends on that.
bool HighScores::FromText(const std::string& text, std::string& problem) {
    entries.clear();
    problem.clear();
    // Keeps the first problem found; later ones don't replace it.
    auto damaged = [&](const std::string& why) {
        if (problem.empty()) problem = why;
    };
    // Field values per row as the file gives them.
    std::map<int, std::map<int, std::string>> rows;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        int row = 0, field = 0;
        if (eq == std::string::npos || !ParseKey(line.substr(0, eq), row, field)) {
            damaged("line " + std::to_string(lineNumber) + " is no score field");
            continue;
        }
        // A repeated field is reported, yet its last value is the one kept.
        if (rows[row].count(field) != 0) damaged("line " + std::to_string(lineNumber) + " repeats a field");
        rows[row][field] = line.substr(eq + 1);
    }
    // The map runs through the rows in rising order. A gap in the numbers is no damage: rows 1 and
    // 3 without 2 give two entries.
    for (const auto& [row, fields] : rows) {
        const std::string name = "entry " + std::to_string(row + 1);
        // ParseKey yields just four field indexes, so a count of four means that all are there and
        // the at() calls below can't throw.
        if (fields.size() != 4) {
            damaged(name + " is incomplete");
            continue;
        }
        tScoreEntry e;
        unsigned long long points = 0, level = 0;
        if (!WholeNumber(fields.at(0), UINT32_MAX, points) || points == 0) {
            damaged(name + " has no valid points");
            continue;
        }
        if (!WholeNumber(fields.at(1), kMaxLevel, level) || level < 1) {
            damaged(name + " has no valid level");
            continue;
        }
        e.score = static_cast<uint32_t>(points);
        e.level = static_cast<int>(level);
        e.date = fields.at(2);
        e.initials = fields.at(3);
        if (!ValidDate(e.date)) {
            damaged(name + " has no valid date");
            continue;
        }
        if (!ValidInitials(e.initials)) {
            damaged(name + " has no valid initials");
            continue;
        }
        entries.push_back(e);
    }
    // The order must be checked before the sort, which would hide the damage. Sorting afterwards
    // restores what RankOf needs.
    if (!std::is_sorted(entries.begin(), entries.end(), Better)) damaged("the entries are out of order");
    std::stable_sort(entries.begin(), entries.end(), Better);
    return problem.empty();
}

// Numbers the entries anew from 1, so the first line may read Score1.Points=4250. FromText drops
// the carriage return again.
std::string HighScores::ToText() const {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        const tScoreEntry& e = entries[i];
        const std::string key = "Score" + std::to_string(i + 1) + ".";
        text += key + "Points=" + std::to_string(e.score) + "\r\n";
        text += key + "Level=" + std::to_string(e.level) + "\r\n";
        text += key + "Date=" + e.date + "\r\n";
        text += key + "Initials=" + e.initials + "\r\n";
    }
    return text;
}

bool HighScores::Read(const std::string& path, std::string& problem) {
    entries.clear();
    problem.clear();
    // No file yet means an empty table and no problem, as on a first start.
    if (!platform::FileExists(path)) return true;
    Nuvo::IO::FileStream file;
    if (!file.Open(path, Nuvo::IO::MODE_READ)) {
        problem = "it cannot be read";
        return false;
    }
    const int64_t size = file.GetSize();
    // Checked before the buffer is made, so that a wrong file can't ask for a huge amount of
    // memory.
    if (size < 0 || size > kMaxFileBytes) {
        problem = "it is too big for a score table";
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    // An empty file skips the read, matches its size of 0 and gives an empty table without a
    // problem.
    const int64_t got = text.empty() ? 0 : file.Read(text.data(), size);
    file.Close();
    if (got != size) {
        problem = "it could not be read whole";
        return false;
    }
    return FromText(text, problem);
}

bool HighScores::Write(const std::string& path) const {
    Nuvo::IO::AtomicFileStream file;
    if (!file.OpenReplace(path)) return false;
    const std::string text = ToText();
    if (!text.empty()) file.Write(text.data(), static_cast<int64_t>(text.size()));
    return file.Commit();
}

// Counts the entries that are at least as good, so a tie ranks behind the earlier run. With 500,
// 300 and 300 in the table, 400 gets row 1 and 300 gets row 3. In a full table a score equal to
// the last one gives row 10, which is outside, and so -1.
int HighScores::RankOf(uint32_t score) const {
    if (score == 0) return -1;
    int row = 0;
    while (row < static_cast<int>(entries.size()) && entries[row].score >= score)
        ++row;
    return row < kSize ? row : -1;
}

// Date and initials aren't checked here; the caller must supply valid ones, since FromText drops
// an entry with malformed ones at the next load. An eleventh entry falls off the end.
int HighScores::Insert(const tScoreEntry& entry) {
    const int row = RankOf(entry.score);
    if (row < 0) return -1;
    entries.insert(entries.begin() + row, entry);
    if (entries.size() > static_cast<size_t>(kSize)) entries.resize(kSize);
    return row;
}

HighScores LoadHighScores() {
    HighScores table;
    if (g_detached) return table;
    const std::string path = HighScores::Path();
    std::string problem;
    if (table.Read(path, problem)) return table;
    // The damaged file is kept for a look and replaced by what could be read.
    const std::string aside = path + ".bad";
    // The rename has to come before the write, which uses the same path and would otherwise
    // replace the damaged file before it is set aside.
    const bool moved = platform::RenameOver(path, aside);
    const bool written = table.Write(path);
    ContentWarning("high scores %s damaged (%s); %s, %s", path.c_str(), problem.c_str(),
                   moved ? ("kept as " + aside).c_str() : "could not be moved aside",
                   written ? "replaced by the entries that could be read" : "and could not be replaced");
    return table;
}

bool SaveHighScores(const HighScores& table) {
    if (g_detached) return true;
    const std::string path = HighScores::Path();
    if (table.Write(path)) return true;
    ContentWarning("high scores %s could not be written", path.c_str());
    return false;
}

void SetHighScoresDetached(bool on) {
    g_detached = on;
}

bool HighScoresDetached() {
    return g_detached;
}

tFinishedRun& FinishedRun() {
    static tFinishedRun run;
    return run;
}

// A run without points is not noted and leaves an earlier note as it is. CGSMenu::Init picks the
// note up the next time the menu opens.
void NoteFinishedRun(uint32_t score, int level) {
    if (score == 0) return;
    FinishedRun() = tFinishedRun{true, score, level};
}

// The value -1 means that no row is marked; CGSScores::Init sets it back to that after reading.
int& MarkedRow() {
    static int row = -1;
    return row;
}

} // namespace Vantor
