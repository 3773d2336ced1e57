#pragma once
// Diagnostic lines for the developer. DebugOutput, Warning and Error format a message and send it
// to the external log viewer ("Logwell V2", tools/logwell) when one is listening. The result tells
// whether a viewer received the line; without one the line goes nowhere.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace Nuvo {

// Which kinds of lines are sent (bits of DebugSettings::flags).
constexpr uint32_t DEBUG_WARNINGS = 0x01; // "[Warning]" lines
constexpr uint32_t DEBUG_ERRORS = 0x02;   // "[Error]" lines
constexpr uint32_t DEBUG_OUTPUT = 0x08;   // plain debug lines

// Process-wide settings, created on first use.
struct DebugSettings {
    uint32_t flags = 11;
    std::string prefix;                     // sent before every line
    std::string viewerTitle = "Logwell V2"; // the viewer the lines go to
    static DebugSettings& Get();
};

// Buffer limits: longer messages are cut at this many characters.
constexpr int DEBUG_OUTPUT_LIMIT = 25000;
constexpr int WARNING_LIMIT = 4999;
constexpr int ERROR_LIMIT = 4999;

bool DebugOutputV(const char* format, va_list args);
bool WarningV(const char* format, va_list args);
bool ErrorV(const char* format, va_list args);

// Hands a finished line to the active DebugCapture (used by the diagnostic functions).
void RecordDebugLine(const std::string& line);

// Records every line handed to the viewer (whether or not one listens) while it exists, for tests
// and tools that want to see the diagnostics. Captures nest; the innermost receives the lines.
class DebugCapture {
  public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // Each entry is exactly what would be sent: prefix, message and the final line feed.
    const std::vector<std::string>& Lines() const { return lines; }
    bool Contains(const std::string& text) const;
    void Clear() { lines.clear(); }

  private:
    friend void RecordDebugLine(const std::string& line);
    std::vector<std::string> lines;
    DebugCapture* outer = nullptr;
};

} // namespace Nuvo

// The three diagnostic functions live in the global namespace so that every part of the engine
// and the game calls them the same way.
bool DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace Nuvo {
using ::DebugOutput;
using ::Error;
using ::Warning;
} // namespace Nuvo
