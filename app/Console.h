#pragma once
// The framework's command console: a history of printed lines (at most 49, oldest dropped first)
// and command execution through a tokenizer. The commands themselves belong to the derived class
// (HandleCommand).

#include "app/Tokenizer.h"

#include <deque>
#include <string>
#include <vector>

namespace Nuvo::Gamebase {

class Console {
  public:
    // Lines kept in the history.
    static constexpr size_t kHistoryLimit = 49;
    // Characters a printed line is cut to.
    static constexpr size_t kPrintLimit = 2999;

    Console();
    virtual ~Console() = default;

    // Tokenises the line and hands it to HandleCommand.
    virtual void Execute(const std::string& line);
    // The command set; nothing here.
    virtual void HandleCommand(const std::vector<Token>& tokens, const std::string& line);

    // Formats a line (printf rules) and appends it to the history.
    void Print(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    const std::deque<std::string>& History() const {
        return history;
    }
    void ClearHistory() {
        history.clear();
    }

    Tokenizer& GetTokenizer() {
        return tokenizer;
    }

  protected:
    std::deque<std::string> history;
    Tokenizer tokenizer;
    int keySet, keyInc, keyDec, keyErase, keyToggle, keyQuit, keyHelp, keySound, keyPlay, keyStop, keyLoop,
        keyInfo;
};

} // namespace Nuvo::Gamebase
