/*
 * Formats run events as text lines and sends them through WriteLine to two independent outputs:
 * the open file and a capture string. Either may be absent. Lines carry the frame last given to
 * SetFrame, so the loop must set it before anything is reported.
 */
#include "game/Trace.h"

#include "platform/Files.h"

namespace Vantor::Trace {

namespace {
// Opened through the platform's files, so the name is UTF-8 on every system.
platform::FileHandle g_file = nullptr;
std::string* g_capture = nullptr;
long g_frame = 0;

void WriteLine(const std::string& text) {
    if (g_capture != nullptr) *g_capture += text + "\n";
    if (g_file == nullptr) return;
    const std::string line = text + "\n";
    platform::FileWrite(g_file, line.data(), static_cast<int64_t>(line.size()));
}

std::string Prefix(long frame) {
    return "frame=" + std::to_string(frame) + " ";
}
} // namespace

bool Open(const std::string& path) {
    // Releases a file that is still open, whose handle would otherwise be lost.
    Close();
    g_file = platform::FileOpen(path, platform::FileMode::Append);
    return g_file != nullptr;
}

void Close() {
    if (g_file != nullptr) platform::FileClose(g_file);
    g_file = nullptr;
}

bool IsOpen() {
    return g_file != nullptr;
}

// The string stays the caller's and must outlive the capture; pass null before destroying it.
void Capture(std::string* text) {
    g_capture = text;
}

void SetFrame(long frame) {
    g_frame = frame;
}

long Frame() {
    return g_frame;
}

void State(const std::string& name) {
    WriteLine(Prefix(g_frame) + "state=" + name);
}

// Uses the frame passed in, not the stored one. Frame 12 with 50 points and a new score of 150
// gives "frame=12 event=SCORE p=50 score=150".
std::string FormatGameEvent(long frame, const tGameEvent& event, uint32_t score, int level) {
    std::string line = Prefix(frame);
    switch (event.type) {
    case GE_SCORE:
        return line + "event=SCORE p=" + std::to_string(event.p1) + " score=" + std::to_string(score);
    case GE_PLAYER_DIED:
        return line + "event=PLAYER_DIED";
    case GE_CHECKPOINT:
        return line + "event=CHECKPOINT p=" + std::to_string(event.p1);
    case GE_LEVEL_DONE:
        return line + "event=LEVEL_DONE level=" + std::to_string(level);
    case GE_WEAPON_UP:
        return line + "event=WEAPON_UP p=" + std::to_string(event.p1);
    case GE_SPEED_UP:
        return line + "event=SPEED_UP";
    default:
        // Types without a name are still traced, by number.
        return line + "event=" + std::to_string(event.type) + " p=" + std::to_string(event.p1);
    }
}

void GameEvent(const tGameEvent& event, uint32_t score, int level) {
    // Skips building the text when neither output is set.
    if (g_file == nullptr && g_capture == nullptr) return;
    WriteLine(FormatGameEvent(g_frame, event, score, level));
}

void Level(int level) {
    WriteLine(Prefix(g_frame) + "level=" + std::to_string(level));
}

} // namespace Vantor::Trace
