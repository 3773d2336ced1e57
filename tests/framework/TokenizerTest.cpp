/*
 * Checks how a Tokenizer turns one line of text into typed tokens: registered keywords and valid
 * tokens first, then malformed lines and the limits of 32-bit integers.
 */
#include "app/Tokenizer.h"

#include <gtest/gtest.h>

using namespace Nuvo;

TEST(Tokenizer, KeywordsWordsIntegersAndStrings) {
    Tokenizer t;
    int set = t.AddKeyword("set");
    int quit = t.AddKeyword("quit");
    EXPECT_EQ(set, 1);
    EXPECT_EQ(quit, 2);
    EXPECT_EQ(t.AddKeyword("SET"), set); // known keyword keeps its id

    // "Set" matches the keyword despite its case, the dot stays inside the word, and the minus
    // belongs to the number.
    auto tokens = t.Tokenize("  Set Control.Fire -12 \"two words\" 1.5 = quit");
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[0].type, TOKEN_KEYWORD);
    EXPECT_EQ(tokens[0].keyword, set);
    EXPECT_EQ(tokens[1].type, TOKEN_WORD);
    EXPECT_EQ(tokens[1].text, "Control.Fire");
    EXPECT_EQ(tokens[2].type, TOKEN_INTEGER);
    EXPECT_EQ(tokens[2].value, -12);
    EXPECT_EQ(tokens[3].type, TOKEN_STRING);
    EXPECT_EQ(tokens[3].text, "two words");
    EXPECT_EQ(tokens[4].type, TOKEN_REAL);
    EXPECT_EQ(tokens[4].text, "1.5");
    EXPECT_EQ(tokens[5].type, TOKEN_SYMBOL);
    EXPECT_EQ(tokens[6].keyword, quit);
}

TEST(Tokenizer, MalformedInputGivesOneErrorTokenAndStops) {
    Tokenizer t;
    // In "a \x01 b" the word comes first, then the error, so the count is 2 and b is never
    // reached. 2147483648 is one above the largest 32-bit integer.
    struct Case {
        const char* line;
        size_t count; // tokens up to and including the error token
    } cases[] = {
        {"12abc", 1},      {"\"open quote", 1}, {"99999999999", 1},
        {"2147483648", 1}, {"a \x01 b", 2},     {"1.2.3", 1},
    };
    for (const Case& c : cases) {
        auto tokens = t.Tokenize(c.line);
        ASSERT_EQ(tokens.size(), c.count) << c.line;
        EXPECT_EQ(tokens.back().type, TOKEN_ERROR) << c.line;
    }
    // Both limits are still valid, though 2147483648 without its minus is an error above.
    auto edge = t.Tokenize("2147483647 -2147483648");
    ASSERT_EQ(edge.size(), 2u);
    EXPECT_EQ(edge[0].value, 2147483647);
    EXPECT_EQ(edge[1].value, INT32_MIN);
    EXPECT_TRUE(t.Tokenize("   ").empty());
}
