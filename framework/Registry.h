#pragma once
// LocalRegistry: an ordered string key/value store (keys in byte order) with integer and float
// accessors, and its text-file form: one "key=value" line per entry, CR LF written, nothing
// trimmed. Used for "settings.ini" and the framework's display settings.

#include "framework/Service.h"

#include <cstdint>
#include <map>
#include <string>

namespace Nuvo {

// Reads an integer the framework's way: "0x" or '#' start hexadecimal, else decimal; spaces after
// the marker are skipped; a '-' counts only as the very first character; digits are taken until
// the first other character. 0 for an empty or non-numeric text.
int64_t ParseInteger(const std::string& text);

class LocalRegistry : public Service {
  public:
    using Map = std::map<std::string, std::string>;
    using const_iterator = Map::const_iterator;

    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    std::string GetString(const std::string& key) const; // empty when absent
    int GetInt(const std::string& key) const;            // 0 when absent
    float GetFloat(const std::string& key) const;        // 0 when absent
    bool HasKey(const std::string& key) const { return values.count(key) != 0; }
    void Remove(const std::string& key);
    void Clear();

    // Replaces the contents with the file's entries (key=value lines; blanks around the key and the
    // value and a leading byte-order mark are not part of them); false when it cannot be opened (the
    // registry is then empty). The whole file is read: a line over kMaxLineBytes is skipped with a
    // warning on stderr, and entries beyond kMaxTextBytes in all are too.
    bool LoadText(const std::string& fileName);
    static constexpr int64_t kMaxTextBytes = 1 << 20;
    static constexpr int64_t kMaxLineBytes = 64 * 1024;
    // Writes every entry in key order. The old file is replaced only when the new one is complete.
    bool SaveText(const std::string& fileName) const;

    const_iterator begin() const { return values.begin(); }
    const_iterator end() const { return values.end(); }
    size_t Size() const { return values.size(); }
    const Map& Values() const { return values; }
    // Counts changes, so that a reader can keep a parsed value until the registry changes.
    uint64_t Revision() const { return revision; }

  protected:
    Map values;
    uint64_t revision = 0;
};

} // namespace Nuvo
