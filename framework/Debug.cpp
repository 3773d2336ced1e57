/*
 * Turns printf-style messages into finished lines and sends them to the log viewer. The global
 * functions pack their arguments into a va_list for the V variants, which choose flag, length
 * limit and tag for SendLine. SendLine gives the line to the innermost DebugCapture first and then
 * to the viewer. The settings and the capture pointer are shared by the whole process.
 */
#include "framework/Debug.h"

#include "platform/Notify.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Nuvo {

DebugSettings& DebugSettings::Get() {
    // Never destroyed: services log from their destructors during static destruction.
    static DebugSettings* settings = new DebugSettings;
    return *settings;
}

namespace {
// Top of a stack of captures linked through their outer pointers; null when none exists.
DebugCapture* g_capture = nullptr;

// Formats into a buffer of `limit` characters; longer results are cut there.
std::string FormatLimited(int limit, const char* format, va_list args) {
    if (!format) return std::string();
    std::vector<char> buffer(static_cast<size_t>(limit) + 1);
    // The result is the length of the uncut text, hence the min below: with a limit of 4999, a
    // message of 6000 characters gives n = 6000 and 4999 are kept.
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (n < 0) return std::string();
    return std::string(buffer.data(), std::min<size_t>(static_cast<size_t>(n), static_cast<size_t>(limit)));
}

bool SendLine(uint32_t flag, int limit, const char* tag, const char* format, va_list args) {
    DebugSettings& settings = DebugSettings::Get();
    // A kind that is switched off is neither captured nor sent. The default 11 is 8 + 2 + 1, so
    // all three kinds pass.
    if (!(settings.flags & flag)) return false;
    std::string line = settings.prefix;
    line += tag;
    line += FormatLimited(limit, format, args);
    line += '\n';
    RecordDebugLine(line);
    // The viewer receives the text with its terminating zero byte.
    return platform::SendToLogViewer(settings.viewerTitle, line.c_str(), line.size() + 1);
}
} // namespace

void RecordDebugLine(const std::string& line) {
    if (g_capture) g_capture->lines.push_back(line);
}

DebugCapture::DebugCapture() : outer(g_capture) {
    g_capture = this;
}

DebugCapture::~DebugCapture() {
    // Captures must end in reverse order of creation, as nested scopes do, because each one puts
    // back the pointer it saved.
    if (g_capture == this) g_capture = outer;
}

bool DebugCapture::Contains(const std::string& text) const {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool DebugOutputV(const char* format, va_list args) {
    return SendLine(DEBUG_OUTPUT, DEBUG_OUTPUT_LIMIT, "", format, args);
}

bool WarningV(const char* format, va_list args) {
    return SendLine(DEBUG_WARNINGS, WARNING_LIMIT, "[Warning]", format, args);
}

bool ErrorV(const char* format, va_list args) {
    return SendLine(DEBUG_ERRORS, ERROR_LIMIT, "[Error]", format, args);
}

} // namespace Nuvo

bool DebugOutput(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool sent = Nuvo::DebugOutputV(format, args);
    va_end(args);
    return sent;
}

bool Warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool sent = Nuvo::WarningV(format, args);
    va_end(args);
    return sent;
}

bool Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool sent = Nuvo::ErrorV(format, args);
    va_end(args);
    return sent;
}
