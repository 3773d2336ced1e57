/*
 * Scans a line once from left to right, choosing the token kind from the first character at each
 * position and then reading as far as that kind allows. Words are looked up in a lower-cased
 * keyword map that registration fills, so keywords must be added before the lines that use them
 * are tokenized. Tokenizing changes no member, and an error token can only be the last one in the
 * result.
 */
#include "app/Tokenizer.h"

#include <cstdint>
#include <cstdlib>

namespace Nuvo {

namespace {

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(unsigned char c) {
    // Bytes from 0x80 up count as letters, which keeps multi-byte UTF-8 characters whole inside a
    // word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
    return IsLetter(c) || IsDigit(c) || c == '.' || c == '-';
}

} // namespace

std::string Tokenizer::Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int Tokenizer::AddKeyword(const std::string& keyword) {
    std::string key = Lower(keyword);
    auto it = keywords_.find(key);
    if (it != keywords_.end()) return it->second;
    // Ids start at 1 because KeywordId returns 0 for an unregistered word.
    keywords_[key] = ++lastId_;
    return lastId_;
}

int Tokenizer::KeywordId(const std::string& keyword) const {
    auto it = keywords_.find(Lower(keyword));
    return it == keywords_.end() ? 0 : it->second;
}

std::vector<Token> Tokenizer::Tokenize(const std::string& line) const {
    std::vector<Token> tokens;
    const size_t n = line.size();
    size_t i = 0;
    // Reads 0 past the end, so a sign that ends the line finds no digit after it and becomes a
    // symbol.
    auto at = [&](size_t k) { return k < n ? static_cast<unsigned char>(line[k]) : 0; };
    while (i < n) {
        unsigned char c = at(i);
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        Token t;
        size_t start = i;
        if (c == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                t.type = TOKEN_ERROR;
                t.text = line.substr(start);
                tokens.push_back(t);
                break;
            }
            t.type = TOKEN_STRING;
            // There are no escapes: the next quote closes the string. For "ab" at i = 0, close is
            // 3 and two characters are taken; "" gives an empty string token.
            t.text = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (IsDigit(c) || ((c == '-' || c == '+') && IsDigit(at(i + 1)))) {
            size_t k = i + 1;
            // Takes letters, dots and minus signs too, so 12abc or 1-2 is one error token. A plus
            // ends the run: 5+3 gives the integers 5 and +3.
            while (k < n && IsWordChar(at(k)))
                ++k;
            t.text = line.substr(start, k - start);
            i = k;
            // Sign and digits: an integer; digits with one point: a decimal number; anything else
            // (digits run into letters) cannot be read.
            size_t d = (t.text[0] == '-' || t.text[0] == '+') ? 1 : 0;
            int points = 0;
            bool digitsOnly = true;
            for (size_t m = d; m < t.text.size(); ++m) {
                if (t.text[m] == '.')
                    ++points;
                else if (!IsDigit(static_cast<unsigned char>(t.text[m])))
                    digitsOnly = false;
            }
            if (digitsOnly && points == 0) {
                long long v = std::strtoll(t.text.c_str(), nullptr, 10);
                // The length test counts leading zeros and limits the digits to 11, which long
                // long holds easily, before the 32-bit range test.
                if (t.text.size() - d > 11 || v > INT32_MAX || v < INT32_MIN) {
                    t.type = TOKEN_ERROR;
                } else {
                    t.type = TOKEN_INTEGER;
                    t.value = static_cast<int32_t>(v);
                }
            } else if (digitsOnly && points == 1 && t.text.back() != '.') {
                // 1.5 passes, while 1. and 1.2.3 are errors; value stays 0.
                t.type = TOKEN_REAL;
            } else {
                t.type = TOKEN_ERROR;
            }
        } else if (IsLetter(c)) {
            size_t k = i + 1;
            while (k < n && IsWordChar(at(k)))
                ++k;
            t.text = line.substr(start, k - start);
            i = k;
            int id = KeywordId(t.text);
            // The text keeps its original case. A trailing dot belongs to the word, so "end." does
            // not match a keyword "end".
            t.type = id ? TOKEN_KEYWORD : TOKEN_WORD;
            t.keyword = id;
        } else if (c < 32 || c == 127) {
            t.type = TOKEN_ERROR;
            t.text = line.substr(start, 1);
            tokens.push_back(t);
            break;
        } else {
            t.type = TOKEN_SYMBOL;
            t.text = line.substr(start, 1);
            ++i;
        }
        tokens.push_back(t);
        if (t.type == TOKEN_ERROR) break;
    }
    return tokens;
}

} // namespace Nuvo
