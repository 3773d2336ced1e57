/*
 * Routes text by channel name to the log viewer, to a log file or to both. The setters create a
 * channel entry on first use, while the queries only look, so an unknown name counts as off.
 * Printf formats text for channels with viewer output on and leaves the routing to Write.
 */
#include "framework/DebugService.h"

#include "framework/Debug.h"
#include "framework/FileStream.h"
#include "framework/UserFiles.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace Nuvo {

void DebugService::SetViewerOutput(const std::string& channel, bool on) {
    channels[channel].toViewer = on;
}

void DebugService::SetFileOutput(const std::string& channel, bool on) {
    channels[channel].toFile = on;
}

bool DebugService::IsViewerOutput(const std::string& channel) {
    auto it = channels.find(channel);
    return it != channels.end() && it->second.toViewer;
}

bool DebugService::IsFileOutput(const std::string& channel) {
    auto it = channels.find(channel);
    return it != channels.end() && it->second.toFile;
}

void DebugService::Write(const std::string& channel, const std::string& text) {
    // The text is sent as it is, never read as a format.
    if (IsViewerOutput(channel)) DebugOutput("%s", text.c_str());
    if (IsFileOutput(channel)) {
        IO::FileStream file;
        // Opened and closed on each call, so no handle is held between lines. If opening fails,
        // the viewer has already had its copy.
        if (!file.Open(WritableDataPath("log.txt"), IO::MODE_APPEND)) return;
        file.Write(text.data(), static_cast<int64_t>(text.size()));
        file.WriteU16(0x0A0D);
        file.Close();
    }
}

void DebugService::Printf(const std::string& channel, const char* format, ...) {
    if (!IsViewerOutput(channel) || !format) return;
    std::vector<char> buffer(PRINTF_LIMIT + 1);
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n < 0) return;
    // n counts the uncut text, so a result of 6000 characters is limited to 5000 here.
    Write(channel, std::string(buffer.data(), std::min(n, PRINTF_LIMIT)));
}

} // namespace Nuvo
