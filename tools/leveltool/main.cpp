// leveltool: shows a level file as text and builds it back.
//   leveltool dump FILE          prints the level as text
//   leveltool build TEXT FILE    writes the level described by TEXT to FILE
// dump followed by build gives back the identical bytes.

#include "tools/leveltool/LevelText.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: leveltool dump FILE\n       leveltool build TEXT FILE\n");
    return 2;
}

bool ReadAll(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "dump" && argc == 3) {
        std::string bytes;
        if (!ReadAll(argv[2], bytes)) {
            std::fprintf(stderr, "leveltool: cannot read %s\n", argv[2]);
            return 1;
        }
        std::cout << leveltool::Dump(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return std::cout.good() ? 0 : 1;
    }
    if (command == "build" && argc == 4) {
        std::string text;
        if (!ReadAll(argv[2], text)) {
            std::fprintf(stderr, "leveltool: cannot read %s\n", argv[2]);
            return 1;
        }
        std::vector<uint8_t> file;
        std::string error;
        if (!leveltool::Build(text, file, error)) {
            std::fprintf(stderr, "leveltool: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        // Written beside the target first, so a failed write never leaves half a level behind.
        std::string target = argv[3];
        std::string temp = target + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
            out.close();
            if (!out) {
                std::remove(temp.c_str());
                std::fprintf(stderr, "leveltool: cannot write %s\n", target.c_str());
                return 1;
            }
        }
        if (std::rename(temp.c_str(), target.c_str()) != 0) {
            std::remove(temp.c_str());
            std::fprintf(stderr, "leveltool: cannot write %s\n", target.c_str());
            return 1;
        }
        return 0;
    }
    return Usage();
}
