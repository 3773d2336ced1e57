// The log viewer tool receives what the engine sends with DebugOutput.
#include "framework/Debug.h"
#include "platform/Notify.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

TEST(Logwell, PrintsALineSentWithDebugOutput) {
    // A title of its own, so that other programs' diagnostics do not reach this viewer.
    const std::string title = "Logwell Test " + std::to_string(::getpid());
    struct TitleGuard {
        std::string saved = Nuvo::DebugSettings::Get().viewerTitle;
        ~TitleGuard() { Nuvo::DebugSettings::Get().viewerTitle = saved; }
    } guard;
    Nuvo::DebugSettings::Get().viewerTitle = title;
    // The viewer gives up after 10 quiet seconds, so a failing test leaves nothing running.
    FILE* viewer = ::popen(
        (std::string(LOGWELL_PATH) + " --count 2 --timeout 10 --quiet --title '" + title + "'").c_str(), "r");
    ASSERT_NE(viewer, nullptr);
    bool listening = false;
    for (int i = 0; i < 500 && !listening; ++i) {
        listening = platform::LogViewerListening(title);
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!listening) ::pclose(viewer);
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
