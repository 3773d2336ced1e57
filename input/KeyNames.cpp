/*
 * Translates between key codes and their display names through one constant table indexed by code.
 * KeyName reads an entry directly, and FindKeyCode scans the table the other way, ignoring the
 * placeholder "na". An entry's position is its key code, so inserting or dropping an entry would
 * shift every later code away from its name, and a changed name is no longer found under the old
 * one. Nothing here is modified at run time, so the functions need no set-up and can be called in
 * any order.
 */
#include "input/KeyNames.h"

#include <cctype>
#include <cstring>

namespace Strata {

// Names of key codes 0-218 (Windows-1252 bytes; the German keyboard's umlaut keys keep their
// letters). Codes without a key read "na".
const char keyNames[KEY_NAME_COUNT][KEY_NAME_WIDTH + 1] = {
    "na",                  // 0
    "Escape",              // 1
    "1",                   // 2
    "2",                   // 3
    "3",                   // 4
    "4",                   // 5
    "5",                   // 6
    "6",                   // 7
    "7",                   // 8
    "8",                   // 9
    "9",                   // 10
    "0",                   // 11
    "Minus",               // 12
    "=",                   // 13
    "Back-Space",          // 14
    "Tab",                 // 15
    "Q",                   // 16
    "W",                   // 17
    "E",                   // 18
    "R",                   // 19
    "T",                   // 20
    "Y",                   // 21
    "U",                   // 22
    "I",                   // 23
    "O",                   // 24
    "P",                   // 25
    "\xDC",                // 26
    "Plus",                // 27
    "Enter",               // 28
    "LControl",            // 29
    "A",                   // 30
    "S",                   // 31
    "D",                   // 32
    "F",                   // 33
    "G",                   // 34
    "H",                   // 35
    "J",                   // 36
    "K",                   // 37
    "L",                   // 38
    "\xD6",                // 39
    "\xC4",                // 40
    "^",                   // 41
    "LShift",              // 42
    "Backslash",           // 43
    "Z",                   // 44
    "X",                   // 45
    "C",                   // 46
    "V",                   // 47
    "B",                   // 48
    "N",                   // 49
    "M",                   // 50
    "Komma",               // 51
    "Punkt",               // 52
    "Slash",               // 53
    "RShift",              // 54
    "Numpad Multiply",     // 55
    "LAlt",                // 56
    "Space",               // 57
    "Caps-Lock",           // 58
    "F1",                  // 59
    "F2",                  // 60
    "F3",                  // 61
    "F4",                  // 62
    "F5",                  // 63
    "F6",                  // 64
    "F7",                  // 65
    "F8",                  // 66
    "F9",                  // 67
    "F10",                 // 68
    "Num-Lock",            // 69
    "Scroll-Lock",         // 70
    "Numpad 7",            // 71
    "Numpad 8",            // 72
    "Numpad 9",            // 73
    "Numpad Minus",        // 74
    "Numpad 4",            // 75
    "Numpad 5",            // 76
    "Numpad 6",            // 77
    "Numpad Plus",         // 78
    "Numpad 1",            // 79
    "Numpad 2",            // 80
    "Numpad 3",            // 81
    "Numpad 0",            // 82
    "Numpad Komma",        // 83
    "na",                  // 84
    "na",                  // 85
    "Greater",             // 86
    "F11",                 // 87
    "F12",                 // 88
    "na",                  // 89
    "na",                  // 90
    "na",                  // 91
    "na",                  // 92
    "na",                  // 93
    "na",                  // 94
    "na",                  // 95
    "na",                  // 96
    "na",                  // 97
    "na",                  // 98
    "na",                  // 99
    "na",                  // 100
    "na",                  // 101
    "na",                  // 102
    "na",                  // 103
    "na",                  // 104
    "na",                  // 105
    "na",                  // 106
    "na",                  // 107
    "na",                  // 108
    "na",                  // 109
    "na",                  // 110
    "na",                  // 111
    "na",                  // 112
    "na",                  // 113
    "na",                  // 114
    "na",                  // 115
    "na",                  // 116
    "na",                  // 117
    "na",                  // 118
    "na",                  // 119
    "na",                  // 120
    "na",                  // 121
    "na",                  // 122
    "na",                  // 123
    "na",                  // 124
    "na",                  // 125
    "na",                  // 126
    "na",                  // 127
    "na",                  // 128
    "na",                  // 129
    "na",                  // 130
    "na",                  // 131
    "na",                  // 132
    "na",                  // 133
    "na",                  // 134
    "na",                  // 135
    "na",                  // 136
    "na",                  // 137
    "na",                  // 138
    "na",                  // 139
    "na",                  // 140
    "na",                  // 141
    "na",                  // 142
    "na",                  // 143
    "na",                  // 144
    "na",                  // 145
    "na",                  // 146
    "na",                  // 147
    "na",                  // 148
    "na",                  // 149
    "na",                  // 150
    "na",                  // 151
    "na",                  // 152
    "na",                  // 153
    "na",                  // 154
    "na",                  // 155
    "Numpad Enter",        // 156
    "RControl",            // 157
    "nax",                 // 158
    "na",                  // 159
    "naz",                 // 160
    "na",                  // 161
    "na",                  // 162
    "na",                  // 163
    "na",                  // 164
    "na",                  // 165
    "na",                  // 166
    "na",                  // 167
    "na",                  // 168
    "na",                  // 169
    "na",                  // 170
    "na",                  // 171
    "na",                  // 172
    "na",                  // 173
    "na",                  // 174
    "na",                  // 175
    "na",                  // 176
    "na",                  // 177
    "na",                  // 178
    "na",                  // 179
    "na",                  // 180
    "Numpad Divide",       // 181
    "na",                  // 182
    "na",                  // 183
    "RAlt",                // 184
    "na",                  // 185
    "na",                  // 186
    "na",                  // 187
    "na",                  // 188
    "na",                  // 189
    "na",                  // 190
    "na",                  // 191
    "na",                  // 192
    "na",                  // 193
    "na",                  // 194
    "na",                  // 195
    "na",                  // 196
    "na",                  // 197
    "na",                  // 198
    "Home",                // 199
    "Up",                  // 200
    "PageUp",              // 201
    "na",                  // 202
    "Left",                // 203
    "na",                  // 204
    "Right",               // 205
    "na",                  // 206
    "End",                 // 207
    "Down",                // 208
    "PageDown",            // 209
    "Insert",              // 210
    "Delete",              // 211
    "Mouse Left",          // 212
    "Mouse Right",         // 213
    "Mouse Up",            // 214
    "Mouse Down",          // 215
    "Mouse Left Button",   // 216
    "Mouse Right Button",  // 217
    "Mouse Middle Button", // 218
};

// The result points into the static table: it stays valid for the whole run and must not be freed
// or written to. A code inside the range but without a key gives "na", not an empty string, so
// KeyName(84) is "na" while KeyName(219) is "".
const char* KeyName(int code) {
    // Both ends are checked because code is signed and is used as an array index; a negative code
    // would read in front of the table.
    if (code < 0 || code >= KEY_NAME_COUNT) return "";
    return keyNames[code];
}

// Compares the whole name with one entry after another and returns the lowest matching code.
// "escape" gives 1, and the digit name "1" gives 2, because the result is the position in the
// table and not the digit. A part of a name does not match: "Numpad" alone gives -1.
int FindKeyCode(const std::string& name) {
    // No entry is empty, so an empty name could not match; it is turned away before the scan.
    if (name.empty()) return -1;
    // Code 0 is left out since it means no key; failure is therefore -1 and cannot be confused
    // with a code.
    for (int code = 1; code < KEY_NAME_COUNT; ++code) {
        const char* entry = keyNames[code];
        // The placeholder stands at many codes, so a search for "na" must fail rather than return
        // the first of them. Only the exact spelling is skipped: "nax" at 158 and "naz" at 160
        // take part in the search like the other names.
        if (std::strcmp(entry, "na") == 0) continue;
        // Equal lengths keep the loop below inside both strings and rule out prefixes. name.size()
        // also counts embedded zero bytes, where strlen stops at the first, so a name containing
        // one cannot match.
        if (std::strlen(entry) != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            // Umlaut names hold bytes above 127, such as 0xDC at code 26. Where plain char is
            // signed these are negative, and tolower is undefined for negative values other than
            // EOF, so both sides are converted first.
            const unsigned char a = static_cast<unsigned char>(entry[i]);
            const unsigned char b = static_cast<unsigned char>(name[i]);
            // In the default C locale tolower changes only A to Z, so 0xDC matches only itself and
            // not its lower-case form 0xFC. Case folding of such bytes depends on the locale set
            // in the program.
            same = std::tolower(a) == std::tolower(b) || a == b;
        }
        if (same) return code;
    }
    // Callers must test for -1 before using the result as an index; KeyName would turn it into an
    // empty string.
    return -1;
}

} // namespace Strata
