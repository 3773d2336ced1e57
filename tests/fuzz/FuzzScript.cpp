// An automation script as --script reads it.
#include "game/Automation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<Vantor::ScriptCommand> commands;
    std::string error;
    Vantor::ParseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", commands, error);
    return 0;
}
