#pragma once
// The logging service ("Logger"): named channels, each routed to the log viewer and/or appended to
// "log.txt" in the program folder. A channel that was never switched on writes nothing.

#include "framework/Service.h"

#include <map>
#include <string>

namespace Nuvo {

class IDebugService : public Service {
  public:
    virtual void SetViewerOutput(const std::string& channel, bool on) = 0;
    virtual void SetFileOutput(const std::string& channel, bool on) = 0;
    virtual bool IsViewerOutput(const std::string& channel) = 0;
    virtual bool IsFileOutput(const std::string& channel) = 0;
    virtual void Write(const std::string& channel, const std::string& text) = 0;
    __attribute__((format(printf, 3, 4))) virtual void Printf(const std::string& channel, const char* format,
                                                              ...) = 0;
};

class DebugService : public IDebugService {
  public:
    struct Channel {
        bool toViewer = false;
        bool toFile = false;
    };

    void SetViewerOutput(const std::string& channel, bool on) override;
    void SetFileOutput(const std::string& channel, bool on) override;
    bool IsViewerOutput(const std::string& channel) override;
    bool IsFileOutput(const std::string& channel) override;
    void Write(const std::string& channel, const std::string& text) override;
    __attribute__((format(printf, 3, 4))) void Printf(const std::string& channel, const char* format,
                                                      ...) override;

    // Bytes a Printf result is cut at.
    static constexpr int PRINTF_LIMIT = 5000;

  private:
    std::map<std::string, Channel> channels;
};

} // namespace Nuvo
