#pragma once
// Splits a line of text into typed tokens: registered keywords (with their keyword id), plain
// words, integers, quoted strings, decimal numbers, single symbols, and an error token for input
// that cannot be read (an unterminated quote, an integer out of range, digits run into letters,
// control characters).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Nuvo {

enum TokenType : int {
    TOKEN_KEYWORD = 0,
    TOKEN_WORD = 1,    // letters, digits, '_', '.', '-'; starts with a letter or '_'
    TOKEN_INTEGER = 2, // optional sign and decimal digits, 32-bit
    TOKEN_STRING = 3,  // text between double quotes, quotes removed
    TOKEN_REAL = 4,    // digits with a decimal point, kept as text
    TOKEN_ERROR = 5,
    TOKEN_SYMBOL = 6, // any other single printable character
};

struct Token {
    int type = TOKEN_ERROR;
    int keyword = 0;   // keyword id for TOKEN_KEYWORD, else 0
    int32_t value = 0; // the number for TOKEN_INTEGER
    std::string text;  // the token's text (without quotes for strings)
};

class Tokenizer {
  public:
    // Registers a keyword (matched without regard to case) and returns its id; a keyword registered
    // before keeps its id. Ids count from 1 in registration order.
    int AddKeyword(const std::string& keyword);
    // The id of a keyword, 0 when it is not registered.
    int KeywordId(const std::string& keyword) const;

    // Tokens of the line in order. After an error token nothing more is read.
    std::vector<Token> Tokenize(const std::string& line) const;

  private:
    static std::string Lower(const std::string& s);
    std::map<std::string, int> keywords_;
    int lastId_ = 0;
};

} // namespace Nuvo
