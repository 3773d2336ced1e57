/*
 * Registers the command keywords, passes typed lines through the tokenizer to the virtual
 * HandleCommand, and collects formatted output in a bounded history. A derived class overrides
 * HandleCommand and can compare tokens with the key ids set in the constructor.
 */
#include "app/Console.h"

#include <cstdarg>
#include <cstdio>

namespace Nuvo::Gamebase {

Console::Console() {
    keySet = tokenizer.AddKeyword("set");
    keyInc = tokenizer.AddKeyword("inc");
    keyDec = tokenizer.AddKeyword("dec");
    keyErase = tokenizer.AddKeyword("erase");
    keyToggle = tokenizer.AddKeyword("toggle");
    keyQuit = tokenizer.AddKeyword("quit");
    keyHelp = tokenizer.AddKeyword("help");
    keySound = tokenizer.AddKeyword("sound");
    keyPlay = tokenizer.AddKeyword("play");
    keyStop = tokenizer.AddKeyword("stop");
    keyLoop = tokenizer.AddKeyword("loop");
    keyInfo = tokenizer.AddKeyword("info");
}

void Console::Execute(const std::string& line) {
    HandleCommand(tokenizer.Tokenize(line), line);
}

void Console::HandleCommand(const std::vector<Token>&, const std::string&) {}

void Console::Print(const char* format, ...) {
    char buffer[kPrintLimit + 1];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative result means formatting failed and the buffer cannot be relied on; an empty line
    // is stored instead.
    if (n < 0) buffer[0] = 0;
    history.emplace_back(buffer);
    while (history.size() > kHistoryLimit)
        history.pop_front();
}

} // namespace Nuvo::Gamebase
