/*
 * Checks the registry, a set of text values by key that can be read as numbers and kept in a
 * settings file. Values are stored as text and converted on reading, so a value from a file
 * follows the same rules as one set by code. The file tests fix how lines are split and what is
 * dropped, then show that a saved file loads back unchanged and that a failed save destroys
 * nothing.
 */
#include "framework/Debug.h"
#include "framework/Registry.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Nuvo;

// Reading stops at the first character that does not fit, and no digits give 0. A minus counts
// only as the very first character, so " -12" is 0 while " 12" is 12. Hex needs "#" or a small
// "0x". Too large values keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, and
// 0x1FFFFFFFF gives -1.
TEST(Registry, IntegerReadingRules) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"0x1F", 31},  {"#1f", 31},       {"31", 31},          {" 12", 12}, {" -12", 0},   {"-12", -12},
        {"12abc", 12}, {"", 0},           {"abc", 0},          {"0x", 0},   {"# ff", 255}, {"-", 0},
        {"0X1F", 0},   {"4294967297", 1}, {"0x1FFFFFFFF", -1}, {"- 5", 0},  {"0x 1a", 26},
    };
    LocalRegistry r;
    for (const Case& c : cases) {
        r.SetString("k", c.text);
        EXPECT_EQ(r.GetInt("k"), c.expected) << "text \"" << c.text << "\"";
    }
    EXPECT_EQ(r.GetInt("absent"), 0);
}

TEST(Registry, TypedAccessors) {
    LocalRegistry r;
    r.SetInt("n", -42);
    EXPECT_EQ(r.GetString("n"), "-42");
    r.SetString("f", "2.5xyz");
    EXPECT_FLOAT_EQ(r.GetFloat("f"), 2.5f);
    EXPECT_FLOAT_EQ(r.GetFloat("missing"), 0.0f);
    EXPECT_EQ(r.GetString("missing"), "");
    r.SetString("n", "7");
    EXPECT_EQ(r.GetInt("n"), 7);
    // Removing a key that is no longer there does nothing.
    r.Remove("n");
    r.Remove("n");
    EXPECT_FALSE(r.HasKey("n"));
    r.Clear();
    EXPECT_EQ(r.Size(), 0u);
}

TEST(Registry, LoadTextLineRules) {
    TempDir dir;
    // A line is split at its first '=', so the value may contain more of them, and an empty key is
    // allowed. A line without '=' is skipped, blanks at the end of a value stay, and the last
    // duplicate wins. A CR is dropped only at the end of a line, also when no line feed follows.
    dir.Write("s.ini", "a=b=c\r\n"
                       "=5\r\n"
                       "no equals\r\n"
                       "\r\n"
                       "Control.Fire=57 \r\n"
                       "dup=1\n"
                       "inner=x\ry\r\n"
                       "dup=2\r\n"
                       "last=end\r");
    LocalRegistry r;
    // Loading replaces the content, so this key must be gone afterwards.
    r.SetString("stale", "1");
    ASSERT_TRUE(r.LoadText(dir / "s.ini"));
    EXPECT_FALSE(r.HasKey("stale"));
    EXPECT_EQ(r.GetString("a"), "b=c");
    EXPECT_EQ(r.GetString(""), "5");
    EXPECT_EQ(r.GetString("Control.Fire"), "57 ");
    EXPECT_EQ(r.GetInt("Control.Fire"), 57);
    EXPECT_EQ(r.GetString("dup"), "2");
    EXPECT_EQ(r.GetString("inner"), "x\ry");
    EXPECT_EQ(r.GetString("last"), "end");
    EXPECT_EQ(r.Size(), 6u);
}

// A line too long to keep (10 MB) costs no more than its limit and is skipped with a warning; the
// keys after it are read, so a rewrite keeps them. A byte-order mark and blanks around '=' are not
// part of a key.
TEST(Registry, LoadTextSkipsAHugeLineAndKeepsTheRest) {
    TempDir dir;
    {
        std::ofstream out(dir / "s.ini", std::ios::binary);
        // The long line has 10485760 characters before its '=', so it would count as a fourth key
        // if it were kept.
        out << "\xEF\xBB\xBF" << "first = 1\r\n" << std::string(10 << 20, 'x') << "=y\nlate=2\n\tControl.Fire =\t30\r\n";
    }
    LocalRegistry r;
    Nuvo::DebugCapture capture;
    ASSERT_TRUE(r.LoadText(dir / "s.ini"));
    EXPECT_EQ(r.GetString("first"), "1");
    EXPECT_EQ(r.GetString("late"), "2");
    EXPECT_EQ(r.GetString("Control.Fire"), "30");
    EXPECT_EQ(r.Size(), 3u);
    EXPECT_TRUE(capture.Contains("line 2 is longer than"));
}

TEST(Registry, LoadTextOfAMissingFileEmptiesTheRegistry) {
    TempDir dir;
    LocalRegistry r;
    r.SetString("k", "v");
    EXPECT_FALSE(r.LoadText(dir / "missing.ini"));
    EXPECT_EQ(r.Size(), 0u);
}

TEST(Registry, SaveTextWritesByteOrderWithCrLfAndRoundTrips) {
    TempDir dir;
    LocalRegistry r;
    r.SetString("b", "2");
    r.SetString("Control.Left", "203");
    r.SetString("a", "x=y ");
    r.SetString("Control.Fire", "57");
    ASSERT_TRUE(r.SaveText(dir / "s.ini"));
    // Keys are sorted by byte value, which puts capitals before small letters: 'C' is 0x43 and 'a'
    // is 0x61. The value "x=y " comes back whole because only the first '=' splits the line.
    EXPECT_EQ(dir.Read("s.ini"), "Control.Fire=57\r\nControl.Left=203\r\na=x=y \r\nb=2\r\n");
    LocalRegistry back;
    ASSERT_TRUE(back.LoadText(dir / "s.ini"));
    EXPECT_EQ(back.Values(), r.Values());
    // Only the settings file is left in the folder: no temporary files.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()),
        1);
}

TEST(Registry, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    LocalRegistry r;
    r.SetString("k", "v");
    // Saving does not create missing folders. The count at the end confirms this, as the blocked
    // folder is the only entry left.
    EXPECT_FALSE(r.SaveText(dir / "no/such/folder/s.ini"));
    // A target that cannot be replaced (a folder stands there): false, and nothing is lost.
    std::filesystem::create_directories(dir / "blocked.ini/inner");
    EXPECT_FALSE(r.SaveText(dir / "blocked.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "blocked.ini/inner"));
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()),
        1);
}
