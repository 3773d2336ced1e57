// leveltool's text form: build bytes from it, and dump those bytes back to text.
#include "tools/leveltool/LevelText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> file;
    std::string error;
    if (leveltool::Build(text, file, error)) leveltool::Dump(file);
    // The same bytes read as a level file.
    leveltool::Dump(std::vector<uint8_t>(data, data + size));
    return 0;
}
