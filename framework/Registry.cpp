/*
 * Keeps settings as strings in a sorted map and moves them to and from a text file, one key=value
 * line each. Numbers are parsed again on each read, integers by ParseInteger and floats by strtod,
 * so the text is the only stored form. SetString, Remove and Clear each raise the revision
 * counter, and SetInt and LoadText change the map through them. LoadText streams the file in
 * blocks and applies size limits line by line, while SaveText hands its whole text to a stream
 * that is either committed or aborted.
 */
#include "framework/Registry.h"

#include "framework/ContentWarning.h"
#include "framework/Debug.h"
#include "framework/FileStream.h"

#include <algorithm>
#include <cstdlib>

namespace Nuvo {

// Parsing stops at the first character that doesn't fit and keeps what it has: "0x1F" gives 31, "#
// 10" gives 16 and "-12px" gives -12.
int64_t ParseInteger(const std::string& text) {
    size_t i = 0;
    bool hex = false;
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
        hex = true;
        i = 2;
    } else if (!text.empty() && text[0] == '#') {
        hex = true;
        i = 1;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    uint64_t value = 0; // wraps like the 64-bit accumulator it stands for
    if (hex) {
        for (; i < text.size(); ++i) {
            char c = text[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            value = value * 16 + static_cast<uint64_t>(digit);
        }
        return static_cast<int64_t>(value);
    }
    bool negative = false;
    // In " -5" the skipped blank leaves i at 1, so the '-' is not taken as a sign, the digit loop
    // stops at once and the result is 0.
    if (i == 0 && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    // Negating while still unsigned also covers the smallest int64_t, whose magnitude has no
    // positive signed counterpart.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

void LocalRegistry::SetString(const std::string& key, const std::string& value) {
    values[key] = value;
    // Rises even when the same text is stored again, so a reader may parse once too often but does
    // not keep a stale value.
    ++revision;
}

void LocalRegistry::SetInt(const std::string& key, int value) {
    SetString(key, std::to_string(value));
}

std::string LocalRegistry::GetString(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

int LocalRegistry::GetInt(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return 0;
    // Keeps the low 32 bits instead of clamping: "0xFFFFFFFF" comes back as -1 and "4294967297" as
    // 1.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(ParseInteger(it->second))));
}

float LocalRegistry::GetFloat(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return 0.0f;
    return static_cast<float>(std::strtod(it->second.c_str(), nullptr));
}

void LocalRegistry::Remove(const std::string& key) {
    values.erase(key);
    ++revision;
}

void LocalRegistry::Clear() {
    values.clear();
    ++revision;
}

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Blanks around the '=' belong to neither side: "Control.Fire = 30" is Control.Fire=30. The end of
// the value stays as it is.
void SplitEntry(const std::string& line, size_t eq, std::string& key, std::string& value) {
    size_t b = 0, e = eq;
    while (b < e && Blank(line[b]))
        ++b;
    // Stopping at b makes a key of blanks alone come out empty and keeps the index from running
    // below the line's start.
    while (e > b && Blank(line[e - 1]))
        --e;
    key = line.substr(b, e - b);
    size_t v = eq + 1;
    while (v < line.size() && Blank(line[v]))
        ++v;
    value = line.substr(v);
}

} // namespace

bool LocalRegistry::LoadText(const std::string& fileName) {
    // Runs before the open, so the revision moves even when the file can't be opened.
    Clear();
    IO::FileStream file;
    if (!file.Open(fileName, IO::MODE_READ)) return false;
    // Read to the end in blocks: a line too long to keep is skipped with a warning, and the lines
    // after it are read as usual (so a rewrite keeps them).
    std::string line;
    bool tooLong = false, first = true;
    int64_t kept = 0;
    long lineNumber = 0;
    auto take = [&]() {
        // Skipped lines and lines without '=' count too, so the number in a warning matches the
        // line in the file.
        ++lineNumber;
        if (first) {
            first = false;
            // A byte-order mark, as Windows editors write one, is not part of the first key.
            if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        }
        if (tooLong) {
            ContentWarning("%s: line %ld is longer than %lld bytes; skipped", fileName.c_str(), lineNumber,
                           static_cast<long long>(kMaxLineBytes));
        } else if (const size_t eq = line.find('='); eq != std::string::npos) {
            // The CR lies behind the '=', so eq stays valid after it is dropped.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Only entries count towards the limit, without their line ends. With 1048570 bytes
            // kept, a 6-byte entry still fits and a 7-byte one ends the loading of settings.
            if (kept + static_cast<int64_t>(line.size()) <= kMaxTextBytes) {
                std::string key, value;
                SplitEntry(line, eq, key, value);
                // A key that occurs twice keeps its last value, though both lines count towards
                // kept.
                SetString(key, value);
                kept += static_cast<int64_t>(line.size());
            } else if (kept <= kMaxTextBytes) {
                ContentWarning("%s: more than %lld bytes of settings; line %ld and later ones skipped",
                               fileName.c_str(), static_cast<long long>(kMaxTextBytes), lineNumber);
                kept = kMaxTextBytes + 1; // said once
            }
        }
        line.clear();
        tooLong = false;
    };
    char block[65536];
    for (;;) {
        const int64_t got = file.Read(block, sizeof block);
        if (got <= 0) break;
        for (int64_t i = 0; i < got; ++i) {
            const char c = block[i];
            if (c == '\n') {
                take();
            } else if (!tooLong) {
                // A line of exactly kMaxLineBytes is kept; the next byte, even a CR, marks it as
                // too long and frees its buffer. The rest is then ignored up to the LF.
                if (static_cast<int64_t>(line.size()) >= kMaxLineBytes) {
                    tooLong = true;
                    line.clear();
                    line.shrink_to_fit();
                } else {
                    line += c;
                }
            }
        }
    }
    // Takes a last line that has no LF, including one that was being skipped, so that it still
    // gets its warning.
    if (!line.empty() || tooLong) take();
    file.Close();
    return true;
}

bool LocalRegistry::SaveText(const std::string& fileName) const {
    IO::AtomicFileStream file;
    if (!file.OpenReplace(fileName)) return false;
    std::string text;
    for (auto& [key, value] : values) {
        text += key;
        text += '=';
        text += value;
        text += "\r\n";
    }
    // An empty registry skips the write and still commits, which leaves an empty file.
    if (!text.empty() && file.Write(text.data(), static_cast<int64_t>(text.size())) != static_cast<int64_t>(text.size())) {
        file.Abort();
        return false;
    }
    return file.Commit();
}

} // namespace Nuvo
