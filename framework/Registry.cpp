#include "framework/Registry.h"

#include "framework/Debug.h"
#include "framework/FileStream.h"
#include "framework/MemoryStream.h"

#include <algorithm>
#include <cstdlib>

namespace Nuvo {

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
    if (i == 0 && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

void LocalRegistry::SetString(const std::string& key, const std::string& value) {
    values[key] = value;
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

bool LocalRegistry::LoadText(const std::string& fileName) {
    Clear();
    IO::FileStream file;
    if (!file.Open(fileName, IO::MODE_READ)) return false;
    // A settings file is a few lines; of a far larger one only the start is read.
    int64_t size = file.GetSize();
    if (size > kMaxTextBytes) {
        Warning("LocalRegistry::LoadText %s has %lld bytes; only the first %lld are read\n", fileName.c_str(),
                static_cast<long long>(size), static_cast<long long>(kMaxTextBytes));
        size = kMaxTextBytes;
    }
    std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    const int64_t got = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    file.Close();
    IO::MemoryStream text;
    text.Open(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::string line;
    while (text.ReadLine(line)) {
        size_t eq = line.find('=');
        if (line.empty() || eq == std::string::npos) continue;
        SetString(line.substr(0, eq), line.substr(eq + 1));
    }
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
    if (!text.empty()) file.Write(text.data(), static_cast<int64_t>(text.size()));
    return file.Commit();
}

} // namespace Nuvo
