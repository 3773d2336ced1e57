// The log viewer tool receives what the engine sends with DebugOutput.
#include "framework/Debug.h"
#include "platform/Notify.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

TEST(Logwell, PrintsALineSentWithDebugOutput) {
    if (platform::LogViewerListening(platform::kLogViewerTitle))
        GTEST_SKIP() << "a log viewer is already running on this machine";
    FILE* viewer = ::popen(LOGWELL_PATH " --count 2 --quiet", "r");
    ASSERT_NE(viewer, nullptr);
    bool listening = false;
    for (int i = 0; i < 500 && !listening; ++i) {
        listening = platform::LogViewerListening(platform::kLogViewerTitle);
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(listening);
    EXPECT_TRUE(DebugOutput("Keystone2d::LoadImage  Failed to load Image %s\n", "images\\x.igf"));
    EXPECT_TRUE(Warning("state %s", "GSX\xF6"));
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof(buf), viewer))
        out += buf;
    EXPECT_EQ(::pclose(viewer), 0);
    EXPECT_EQ(out,
              "Keystone2d::LoadImage  Failed to load Image images\\x.igf\n\n[Warning]state GSX\xC3\xB6\n");
}
