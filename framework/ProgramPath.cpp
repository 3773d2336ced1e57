#include "framework/ProgramPath.h"

#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace Nuvo {

namespace {
std::string g_executableOverride;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// True when the folder name that ends just before `end` (a separator position) ends with `word`,
// compared without regard to case.
bool FolderNameEndsWith(const std::string& folder, size_t end, const char* word) {
    size_t n = std::char_traits<char>::length(word);
    if (end < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = folder[end - n + i];
        if (IsSeparator(c) || std::tolower(static_cast<unsigned char>(c)) != word[i]) return false;
    }
    return true;
}

// Goes up one folder when the last folder name of `folder` (which ends with a separator) ends with
// `word` and the path has at least minLength characters.
void StripBuildFolder(std::string& folder, size_t minLength, const char* word) {
    if (folder.size() < minLength || folder.empty() || !IsSeparator(folder.back())) return;
    size_t end = folder.size() - 1;
    if (!FolderNameEndsWith(folder, end, word)) return;
    size_t before = end == 0 ? std::string::npos : folder.find_last_of("\\/", end - 1);
    folder = before == std::string::npos ? std::string() : folder.substr(0, before + 1);
}
} // namespace

std::string ProgramFolderOf(const std::string& executablePath) {
    size_t last = executablePath.find_last_of("\\/");
    std::string folder = last == std::string::npos ? std::string() : executablePath.substr(0, last + 1);
    StripBuildFolder(folder, 8, "release");
    StripBuildFolder(folder, 6, "debug");
    return folder;
}

std::string NormalizePath(const std::string& path, char separator) {
    size_t firstSep = path.find_first_of("\\/");
    if (firstSep == std::string::npos) return path;
    size_t lastSep = path.find_last_of("\\/");
    std::string first = path.substr(0, firstSep);
    std::string last = path.substr(lastSep + 1);

    std::vector<std::string> middle;
    for (size_t start = firstSep + 1; start <= lastSep;) {
        size_t end = path.find_first_of("\\/", start);
        middle.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // Backwards, so that ".." knows how many earlier components it removes.
    std::vector<std::string> kept;
    size_t up = 0;
    for (auto it = middle.rbegin(); it != middle.rend(); ++it) {
        if (it->empty() || *it == ".") continue;
        if (*it == "..") {
            ++up;
            continue;
        }
        if (up > 0) {
            --up;
            continue;
        }
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());

    std::string out = first;
    for (size_t i = 0; i < up; ++i)
        out += separator + std::string("..");
    for (const std::string& component : kept)
        out += separator + component;
    if (!last.empty()) out += separator + last;
    return out;
}

void SetProgramExecutablePath(const std::string& path) {
    g_executableOverride = path;
}

std::string ProgramFolder() {
    return ::MakePath("");
}

} // namespace Nuvo

std::string MakePath(const std::string& name) {
    std::string exe =
        Nuvo::g_executableOverride.empty() ? platform::ExecutablePath() : Nuvo::g_executableOverride;
    std::string folder = Nuvo::ProgramFolderOf(exe);
    std::string joined = folder;
    if (!folder.empty() && !Nuvo::IsSeparator(folder.back())) joined += platform::PathSeparator();
    joined += (!name.empty() && Nuvo::IsSeparator(name[0])) ? name.substr(1) : name;
    return Nuvo::NormalizePath(joined, platform::PathSeparator());
}

std::string ProgramPath(const char* format, ...) {
    if (!format) return MakePath("");
    char buffer[3000];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0) buffer[0] = 0;
    return MakePath(buffer);
}
