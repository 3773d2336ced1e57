#pragma once
// Shared fixture parts of the input tests: the headless backend, a "Logger" whose input channels
// reach a DebugCapture, and a listener that records input events.

#include "framework/Debug.h"
#include "framework/DebugService.h"
#include "framework/Environment.h"
#include "input/XInput.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace inputtest {

class EventLog : public Nuvo::EventListener<Strata::tInputEvent> {
  public:
    bool HandleEvent(const Strata::tInputEvent& event) override {
        events.push_back(event);
        return false;
    }
    int Count(int type) const {
        int n = 0;
        for (const auto& e : events)
            n += e.type == type;
        return n;
    }
    std::vector<Strata::tInputEvent> events;
};

// Headless devices, a virtual clock at 0 ms and a logger with both input channels switched on.
class InputFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SelectBackend(platform::Backend::Headless);
        platform::headless::SetMessageSink(nullptr);
        platform::headless::ResetInput();
        platform::SetVirtualStep(0.001);
        platform::SetVirtualTime(0.0);
        logger.SetViewerOutput("Input.Full", true);
        logger.SetViewerOutput("Input.General", true);
        env().SetService("Logger", &logger);
    }
    void TearDown() override {
        env().RemoveService("Logger");
        platform::headless::SetMessageSink(nullptr);
        platform::headless::ResetInput();
        platform::UseRealClock();
    }
    static Nuvo::Environment& env() { return Nuvo::GetEnvironment(); }
    static void SetTimeMs(int ms) { platform::SetVirtualTime(ms / 1000.0); }

    Nuvo::DebugService logger;
    Nuvo::DebugCapture capture;
};

} // namespace inputtest
