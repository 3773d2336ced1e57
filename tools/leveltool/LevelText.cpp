/*
 * Translates level files between bytes and text. Both directions share one layout: a chunk is a
 * 16-bit id, a 32-bit payload length and the payload, low byte first. Dump walks the chunks in
 * file order and picks a map, unit, chunk or tail line for each stretch of bytes; Build reads the
 * lines from top to bottom and appends the bytes each one stands for. The small helpers work as
 * pairs, a writer and its reader, so a change to one side's format needs the same change on the
 * other.
 */
#include "tools/leveltool/LevelText.h"

#include "game/UnitNames.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace leveltool {

namespace {

// Assembles the value byte by byte, so neither the alignment of p nor the machine's byte order
// matters. The caller must have checked that four bytes are there.
uint32_t U32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

// The inverse of U32At, lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back((v >> (8 * i)) & 0xFF);
}

// No bytes give "-" rather than nothing, because Build reads the hex as a word and would find none
// on the line.
std::string Hex(const uint8_t* p, size_t n) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s.empty() ? "-" : s;
}

// Appends to out and leaves the bytes read so far there when a later pair is bad, so callers pass
// a fresh vector and use it only on success.
bool ParseHex(const std::string& word, std::vector<uint8_t>& out) {
    if (word == "-") return true;
    if (word.size() % 2) return false;
    for (size_t i = 0; i < word.size(); i += 2) {
        char* end = nullptr;
        std::string pair = word.substr(i, 2);
        unsigned long v = std::strtoul(pair.c_str(), &end, 16);
        if (*end != '\0') return false;
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

// A float as text that reads back to the same bits: the shortest decimal when it is finite,
// otherwise its raw bits ("bits:7fc00000").
std::string FloatText(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    char b[40];
    // The second test catches negative zero, which equals 0 but has its sign bit set; it is
    // written as "bits:80000000".
    if (!std::isfinite(f) || (f == 0 && bits != 0)) {
        std::snprintf(b, sizeof b, "bits:%08" PRIx32, bits);
        return b;
    }
    auto exact = [bits](const char* text) {
        float back = std::strtof(text, nullptr);
        uint32_t backBits;
        std::memcpy(&backBits, &back, 4);
        return backBits == bits;
    };
    // Plain decimals for the usual positions ("160", "33.5"), exponents only where needed.
    if (std::fabs(f) < 1e7f) {
        // Fewest decimals first, and the first text that reads back to the same bits wins: 33.5 is
        // tried as "34", which fails, then as "33.5". Tiny values such as 1e-12 still print as
        // zero with nine decimals and go on to the exponent form below.
        for (int decimals = 0; decimals <= 9; ++decimals) {
            std::snprintf(b, sizeof b, "%.*f", decimals, f);
            if (exact(b)) return b;
        }
    }
    // Nine significant digits are enough to tell any two 32-bit floats apart, so this loop finds
    // an exact text by its last round.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(b, sizeof b, "%.*g", precision, f);
        if (exact(b)) return b;
    }
    return b;
}

bool ParseFloatBits(const std::string& word, uint32_t& bits) {
    char* end = nullptr;
    if (word.rfind("bits:", 0) == 0) {
        unsigned long v = std::strtoul(word.c_str() + 5, &end, 16);
        bits = static_cast<uint32_t>(v);
        // For a bare "bits:" the conversion stops at once on the terminating zero, so the end test
        // alone would accept it; the size test refuses it.
        return *end == '\0' && word.size() > 5;
    }
    float f = std::strtof(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return false;
    std::memcpy(&bits, &f, 4);
    return true;
}

// Succeeds only when the whole word is one number within lo..hi; value is left untouched
// otherwise. errno is cleared first because an overflowing number is told from a genuine extreme
// value only by errno.
bool ParseInt(const std::string& word, int64_t lo, int64_t hi, int64_t& value) {
    char* end = nullptr;
    errno = 0;
    // Decimal, or hexadecimal after "0x"; a leading zero is not octal.
    const size_t digits = word.c_str()[0] == '-' || word.c_str()[0] == '+' ? 1 : 0;
    // The prefix is looked for behind an optional sign, so "-0x10" gives -16, while "010" is read
    // as ten.
    const bool hex = word.compare(digits, 2, "0x") == 0 || word.compare(digits, 2, "0X") == 0;
    long long v = std::strtoll(word.c_str(), &end, hex ? 16 : 10);
    if (end == word.c_str() || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
    value = v;
    return true;
}

// The range spans signed and unsigned 32-bit values, since Dump writes most fields signed but the
// flags as unsigned hex. Thus -1 and 0xFFFFFFFF both store the same four bytes.
bool ParseI32(const std::string& word, uint32_t& out) {
    int64_t v;
    if (!ParseInt(word, INT32_MIN, UINT32_MAX, v)) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// The largest map the game loads (width times height).
constexpr int64_t kMaxMapCells = 16000000;

// Used twice: Dump prints it as a comment line, and Build's error message skips the first 7
// characters ("# unit ") to list the fields. Keep that prefix's length and the order of the names
// in step with the code.
const char* const kUnitFields = "# unit TYPE startX x y hp group extra1 extra2 extra3 extra4 pickup flags";

} // namespace

std::string TypeName(int32_t type) {
    return Vantor::UnitClassName(type);
}

// A class name is tried first, a negative answer meaning there is none; then the word must be a
// number. type is written only on success.
bool ParseType(const std::string& word, int32_t& type) {
    const int32_t named = Vantor::UnitTypeByClassName(word);
    if (named >= 0) {
        type = named;
        return true;
    }
    int64_t v;
    if (!ParseInt(word, INT32_MIN, INT32_MAX, v)) return false;
    type = static_cast<int32_t>(v);
    return true;
}

std::string Dump(const std::vector<uint8_t>& file) {
    std::ostringstream out;
    out << "# Vantor level. Build it back with: leveltool build THIS_FILE level.dat\n";
    out << "# map W H [reserved R], then H rows of W tile numbers (V*N: tile V, N times)\n";
    out << kUnitFields << "\n";
    out << "# chunk ID HEX: any other chunk, kept as it is; tail HEX: bytes after the last chunk\n";

    size_t pos = 0;
    const uint8_t* d = file.data();
    while (pos < file.size()) {
        // A chunk header takes 6 bytes (id 2, length 4); a shorter remainder cannot be one.
        if (file.size() - pos < 6) {
            out << "tail " << Hex(d + pos, file.size() - pos) << "\n";
            break;
        }
        uint16_t id = static_cast<uint16_t>(d[pos] | (d[pos + 1] << 8));
        uint32_t length = U32At(d + pos + 2);
        size_t start = pos + 6;
        // Compared with the bytes left instead of adding length to start, so a huge length cannot
        // overflow. The tail starts at pos, so it keeps the header too.
        if (length > file.size() - start) {
            out << "tail " << Hex(d + pos, file.size() - pos) << "\n";
            break;
        }
        const uint8_t* c = d + start;
        // The first 12 bytes are the reserved value, width and height, so they must exist before
        // being read. The length must then match the cells exactly: 2 by 3 needs 2*3*4+12 = 36. A
        // map that fails a test has written nothing yet and falls through to the chunk line.
        if (id == 1 && length >= 12) {
            int32_t w = static_cast<int32_t>(U32At(c + 4));
            int32_t h = static_cast<int32_t>(U32At(c + 8));
            // The text form only for a map the game loads (a map without columns may still
            // claim billions of rows, one text line each); any other stays a chunk in hex.
            if (w >= 0 && h >= 0 && w <= kMaxMapCells && h <= kMaxMapCells &&
                static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 + 12 == length) {
                out << "\nmap " << w << " " << h;
                // Left out when zero, which is what Build assumes when the word is missing.
                if (U32At(c) != 0) out << " reserved " << U32At(c);
                out << "\n";
                for (int32_t y = 0; y < h; ++y) {
                    std::string row;
                    int32_t x = 0;
                    while (x < w) {
                        int32_t v =
                            static_cast<int32_t>(U32At(c + 12 + 4 * (static_cast<size_t>(y) * w + x)));
                        int32_t run = 1;
                        while (x + run < w && static_cast<int32_t>(U32At(
                                                  c + 12 + 4 * (static_cast<size_t>(y) * w + x + run))) == v)
                            ++run;
                        if (!row.empty()) row += ' ';
                        // Shorter runs are written cell by cell: 5 5 7 7 7 becomes "5 5 7*3".
                        if (run >= 3) {
                            row += std::to_string(v) + "*" + std::to_string(run);
                            x += run;
                        } else {
                            row += std::to_string(v);
                            x += 1;
                        }
                    }
                    // A row without columns still needs a visible mark, because Build skips blank
                    // lines while looking for rows.
                    out << (row.empty() ? "-" : row) << "\n";
                }
                out << "\n";
                pos = start + length;
                continue;
            }
        }
        // 48 bytes are twelve 4-byte fields; a unit chunk of another length is kept as hex.
        if (id == 2 && length == 48) {
            int32_t type = static_cast<int32_t>(U32At(c));
            out << "unit " << TypeName(type) << " " << static_cast<int32_t>(U32At(c + 4)) << " "
                << FloatText(U32At(c + 8)) << " " << FloatText(U32At(c + 12));
            // Offsets 16 to 40 hold the seven signed fields from hp to pickup; the flags at 44
            // follow in hex.
            for (int f = 16; f < 44; f += 4)
                out << " " << static_cast<int32_t>(U32At(c + f));
            char flags[16];
            std::snprintf(flags, sizeof flags, "0x%08" PRIX32, U32At(c + 44));
            out << " " << flags << "\n";
            pos = start + length;
            continue;
        }
        out << "chunk " << id << " " << Hex(c, length) << "\n";
        pos = start + length;
    }
    return out.str();
}

// Appends to file as it reads, so after a failure file holds the chunks built up to then and must
// not be used.
bool Build(const std::string& text, std::vector<uint8_t>& file, std::string& error) {
    file.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        if (word == "map") {
            std::string ws, hs, extra;
            int64_t w, h;
            uint32_t reserved = 0;
            // The size test divides first: w * h itself may not fit in 64 bits. No larger map is
            // built than the game loads.
            if (!(words >> ws >> hs) || !ParseInt(ws, 0, INT32_MAX, w) || !ParseInt(hs, 0, INT32_MAX, h) ||
                w > kMaxMapCells || h > kMaxMapCells || (h > 0 && w > kMaxMapCells / h))
                return fail("map needs a width and a height of at most " + std::to_string(kMaxMapCells) +
                            " cells");
            if (words >> extra) {
                std::string rs;
                if (extra != "reserved" || !(words >> rs) || !ParseI32(rs, reserved))
                    return fail("expected 'reserved NUMBER' after the map size");
            }
            PutU16(file, 1);
            // 12 bytes for the three header values plus 4 per cell. The cell limit above keeps
            // this at 64000012 or less, which fits the 32-bit length.
            PutU32(file, static_cast<uint32_t>(12 + 4 * w * h));
            PutU32(file, reserved);
            PutU32(file, static_cast<uint32_t>(w));
            PutU32(file, static_cast<uint32_t>(h));
            for (int64_t y = 0; y < h; ++y) {
                std::string row;
                // Blank and comment lines may stand between rows; they are counted for error
                // messages but not as rows.
                do {
                    if (!std::getline(in, row))
                        return fail("the map ends after " + std::to_string(y) + " rows");
                    ++lineNo;
                    // The blank test below knows only spaces and tabs, so a blank line with a
                    // leftover '\r' would be taken for a row.
                    if (!row.empty() && row.back() == '\r') row.pop_back();
                } while (row.find_first_not_of(" \t") == std::string::npos ||
                         row[row.find_first_not_of(" \t")] == '#');
                std::istringstream cells(row);
                std::string cell;
                int64_t count = 0;
                while (cells >> cell) {
                    if (cell == "-") continue;
                    // Without a star, substr takes the whole word and n stays 1; "7*3" gives v = 7
                    // and n = 3.
                    size_t star = cell.find('*');
                    int64_t v, n = 1;
                    if (!ParseInt(cell.substr(0, star), INT32_MIN, INT32_MAX, v) ||
                        (star != std::string::npos && !ParseInt(cell.substr(star + 1), 1, w, n)))
                        return fail("bad cell '" + cell + "'");
                    // Nothing beyond the row's width is written, however many cells the line holds.
                    if (count + n > w)
                        return fail("row " + std::to_string(y) + " has more than " + std::to_string(w) +
                                    " cells");
                    for (int64_t i = 0; i < n; ++i)
                        PutU32(file, static_cast<uint32_t>(static_cast<int32_t>(v)));
                    count += n;
                }
                // The chunk's length was written before its rows, so a short row would leave fewer
                // bytes than it announces.
                if (count != w)
                    return fail("row " + std::to_string(y) + " has " + std::to_string(count) +
                                " cells, not " + std::to_string(w));
            }
        } else if (word == "unit") {
            std::string f[12];
            for (auto& s : f)
                if (!(words >> s)) return fail(std::string("a unit needs 12 values: ") + (kUnitFields + 7));
            int32_t type;
            if (!ParseType(f[0], type)) return fail("unknown unit type '" + f[0] + "'");
            uint32_t v[12];
            v[0] = static_cast<uint32_t>(type);
            if (!ParseI32(f[1], v[1])) return fail("bad startX '" + f[1] + "'");
            // Positions are kept as raw float bits, the form in which Dump read them.
            if (!ParseFloatBits(f[2], v[2]) || !ParseFloatBits(f[3], v[3]))
                return fail("bad position '" + f[2] + " " + f[3] + "'");
            for (int i = 4; i < 12; ++i)
                if (!ParseI32(f[i], v[i])) return fail("bad value '" + f[i] + "'");
            PutU16(file, 2);
            PutU32(file, 48);
            for (uint32_t x : v)
                PutU32(file, x);
        } else if (word == "chunk") {
            // Ids 1 and 2 are accepted here as well, since Dump writes maps and units of unusual
            // shape this way.
            std::string ids, hex;
            int64_t id;
            std::vector<uint8_t> bytes;
            if (!(words >> ids >> hex) || !ParseInt(ids, 0, 65535, id) || !ParseHex(hex, bytes))
                return fail("a chunk needs an id and its bytes in hex");
            PutU16(file, static_cast<uint16_t>(id));
            PutU32(file, static_cast<uint32_t>(bytes.size()));
            file.insert(file.end(), bytes.begin(), bytes.end());
        } else if (word == "tail") {
            std::string hex;
            std::vector<uint8_t> bytes;
            if (!(words >> hex) || !ParseHex(hex, bytes)) return fail("tail needs its bytes in hex");
            // Added without id or length: these bytes already include whatever header they had.
            file.insert(file.end(), bytes.begin(), bytes.end());
        } else {
            return fail("unknown line '" + word + "'");
        }
        std::string rest;
        // Refuses a leftover word such as a 13th unit value, but allows a comment behind the
        // values. A map has checked its own size line and rows.
        if (word != "map" && words >> rest && rest[0] != '#') return fail("unexpected '" + rest + "'");
    }
    return true;
}

} // namespace leveltool
