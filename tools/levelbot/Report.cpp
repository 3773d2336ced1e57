/*
 * Formats what the search has to say and writes it out, keeping no state between calls. The
 * settings choose the form each time: in JSON mode a call writes one line to stdout, with free
 * text passed through JsonString so that quotes or line breaks in it cannot split the record.
 * Progress arrives while the search runs, and the result is built from the Outcome that
 * Driver::End fills in.
 */
#include "tools/levelbot/Report.h"

#include <cstdio>
#include <sstream>

namespace LevelBot {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the control
        // character test below; as unsigned they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void PrintWarning(const Settings& settings, const std::string& text) {
    if (settings.json)
        std::printf("{\"type\":\"warning\",\"text\":%s}\n", JsonString(text).c_str());
    else
        std::fprintf(stderr, "levelbot: warning: %s\n", text.c_str());
    std::fflush(stdout);
}

void PrintProgress(const Settings& settings, int scroll, int reach, int deaths, double elapsed) {
    if (settings.json) {
        std::printf("{\"type\":\"progress\",\"scroll\":%d,\"reach\":%d,\"width\":%d,\"deaths\":%d,\"elapsed\":%.1f}\n",
                    scroll, reach, settings.levelWidth, deaths, elapsed);
        // The search's forked copies leave through _exit, which drops whatever stdio still
        // buffers.
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "levelbot: x=%d of %d (furthest %d), %d death%s, %.0f s\n", scroll, settings.levelWidth,
                     reach, deaths, deaths == 1 ? "" : "s", elapsed);
    }
}

void PrintResult(const Settings& settings, const Outcome& o, double searchSeconds, const std::string& demo) {
    // A hundred passes make a second: 12345 passes give 123 here, shown as 2:03, and 123.45 in the
    // JSON.
    const long seconds = o.gamePasses / 100;
    if (settings.json) {
        std::ostringstream out;
        out << "{\"type\":\"result\",\"finished\":" << (o.finished ? "true" : "false") << ",\"level\":" << settings.level
            << ",\"why\":" << JsonString(o.why) << ",\"reach\":" << o.reach << ",\"deaths\":" << o.deaths
            << ",\"deathsAt\":[";
        // Driver::OnPass joins the deaths as "x=120 x=480"; cutting two characters off each word
        // leaves 120,480. A word shorter than that would make substr throw.
        std::istringstream at(o.deathsAt);
        std::string word;
        bool first = true;
        while (at >> word) {
            out << (first ? "" : ",") << word.substr(2);
            first = false;
        }
        char seconds[64];
        std::snprintf(seconds, sizeof seconds, "%.2f", o.gamePasses / 100.0);
        char searched[64];
        std::snprintf(searched, sizeof searched, "%.1f", searchSeconds);
        out << "],\"playSeconds\":" << seconds << ",\"passes\":" << o.passes << ",\"searchSeconds\":" << searched
            << ",\"tries\":" << o.tries << ",\"demo\":" << JsonString(demo) << ",\"hardSpots\":[";
        for (size_t i = 0; i < o.hardSpots.size(); ++i)
            out << (i ? "," : "") << "{\"x\":" << o.hardSpots[i].x << ",\"y\":" << o.hardSpots[i].y
                << ",\"kind\":\"" << (o.hardSpots[i].death ? "death" : "stepBack") << "\"}";
        out << "]}\n";
        std::fputs(out.str().c_str(), stdout);
    } else if (o.finished) {
        // The passes in brackets also count those before the game started, so they can exceed the
        // play time shown.
        std::printf("level %d finished: %d death%s%s%s, play time %ld:%02ld (%ld passes), demo %s\n", settings.level,
                    o.deaths, o.deaths == 1 ? "" : "s", o.deathsAt.empty() ? "" : " at ", o.deathsAt.c_str(),
                    seconds / 60, seconds % 60, o.passes, demo.c_str());
        std::printf("searched %.1f s, %ld tried moves, %zu hard spot%s\n", searchSeconds, o.tries, o.hardSpots.size(),
                    o.hardSpots.size() == 1 ? "" : "s");
    } else {
        std::printf("level %d NOT FINISHED: %s; the search got to x=%d of %d (%d death%s%s%s), the run so far in %s\n",
                    settings.level, o.why.c_str(), o.reach, settings.levelWidth, o.deaths, o.deaths == 1 ? "" : "s",
                    o.deathsAt.empty() ? "" : " at ", o.deathsAt.c_str(), demo.c_str());
        std::printf("searched %.1f s, %ld tried moves, %zu hard spot%s\n", searchSeconds, o.tries, o.hardSpots.size(),
                    o.hardSpots.size() == 1 ? "" : "s");
    }
    std::fflush(stdout);
}

} // namespace LevelBot
