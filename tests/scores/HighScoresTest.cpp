// The high-score table's file: what is read, what counts as damaged, where a run goes in.
#include "game/HighScores.h"

#include <gtest/gtest.h>

#include <string>

using Vantor::HighScores;
using Vantor::tScoreEntry;

namespace {

// Builds the four CRLF-ended lines of one table row, each keyed by the row number, as in
// "Score2.Points=5". The values go in as unchecked strings, so a test can write a row that is
// wrong in a single field.
std::string Entry(int row, const std::string& points, const std::string& level, const std::string& date,
                  const std::string& initials) {
    const std::string k = "Score" + std::to_string(row) + ".";
    return k + "Points=" + points + "\r\n" + k + "Level=" + level + "\r\n" + k + "Date=" + date + "\r\n" + k +
           "Initials=" + initials + "\r\n";
}

} // namespace

TEST(HighScores, WrittenTextReadsBackTheSame) {
    HighScores table;
    // Unsorted and with a tie: the table must put 900 first and 7 last, and the text must keep
    // that order.
    for (uint32_t s : {50u, 900u, 7u, 900u})
        table.Insert(tScoreEntry{s, 2, "2026-12-15", "ABC"});
    HighScores again;
    std::string problem;
    ASSERT_TRUE(again.FromText(table.ToText(), problem)) << problem;
    EXPECT_EQ(again.Entries(), table.Entries());
    ASSERT_EQ(table.Entries().size(), 4u);
    EXPECT_EQ(table.Entries()[0].score, 900u);
    EXPECT_EQ(table.Entries()[3].score, 7u);
}

TEST(HighScores, DamagedTextIsNamedAndTheReadableEntriesKept) {
    const std::string good = Entry(1, "500", "3", "2026-01-02", "XYZ");
    // Each text is appended to the good row 1, so the cases built on row 2 continue the table but
    // for their flaw. The cut row is 78 characters long in full; 70 of them end inside the last
    // key, at "Score2.Initia".
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a line that is no field", "garbage\n"},
        {"an unknown row", Entry(11, "5", "1", "2026-01-02", "ABC")},
        {"points that are no number", Entry(2, "12a", "1", "2026-01-02", "ABC")},
        {"points beyond 32 bits", Entry(2, "99999999999", "1", "2026-01-02", "ABC")},
        {"no points", Entry(2, "0", "1", "2026-01-02", "ABC")},
        {"level 0", Entry(2, "5", "0", "2026-01-02", "ABC")},
        {"a bad date", Entry(2, "5", "1", "2026-13-02", "ABC")},
        {"lower-case initials", Entry(2, "5", "1", "2026-01-02", "abc")},
        {"two initials", Entry(2, "5", "1", "2026-01-02", "AB")},
        {"an incomplete entry", "Score2.Points=5\r\n"},
        {"a repeated field", "Score2.Points=5\r\nScore2.Points=6\r\n"},
        {"rows out of order", Entry(2, "9000", "1", "2026-01-02", "ABC")},
        {"a cut file", Entry(2, "5", "1", "2026-01-02", "ABC").substr(0, 70)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HighScores table;
        std::string problem;
        EXPECT_FALSE(table.FromText(good + c.text, problem));
        EXPECT_FALSE(problem.empty());
        ASSERT_FALSE(table.Entries().empty());
        // Searched for, not expected at index 0: with rows out of order, the one with 9000 points
        // may be kept too and rank above 500.
        EXPECT_TRUE(std::find(table.Entries().begin(), table.Entries().end(),
                              tScoreEntry{500, 3, "2026-01-02", "XYZ"}) != table.Entries().end());
        EXPECT_LE(table.Entries().size(), 10u);
    }
}

TEST(HighScores, ARunMakesTheTableOnlyWithPointsAndAboveTheTenth) {
    HighScores table;
    EXPECT_EQ(table.RankOf(0), -1);
    EXPECT_EQ(table.RankOf(1), 0);
    // Fills the table with 100, 90 and so on down to 10.
    for (uint32_t s = 10; s >= 1; --s)
        table.Insert(tScoreEntry{s * 10, 1, "2026-12-15", "AAA"});
    ASSERT_EQ(table.Entries().size(), 10u);
    EXPECT_EQ(table.RankOf(10), -1);  // a tie with the tenth stays out
    EXPECT_EQ(table.RankOf(11), 9);
    EXPECT_EQ(table.RankOf(100), 1);  // a tie goes below the older entry
    EXPECT_EQ(table.RankOf(101), 0);
    // Five scores, 100 to 60, stay above 55, so it lands at index 5; the 10 drops off and 20
    // becomes the last.
    EXPECT_EQ(table.Insert(tScoreEntry{55, 2, "2026-12-15", "NEW"}), 5);
    EXPECT_EQ(table.Entries().size(), 10u);
    EXPECT_EQ(table.Entries().back().score, 20u);
}

TEST(HighScores, TodayIsAValidDate) {
    EXPECT_TRUE(HighScores::ValidDate(HighScores::Today()));
    // The month needs two digits, so this nine-character date is refused.
    EXPECT_FALSE(HighScores::ValidDate("2026-1-02"));
}
