// Where the program's own files go: the per-user folders by the desktop's rules, and the switch
// from the program folder to them when the program folder cannot be written.
#include "TempDir.h"

#include "framework/ProgramPath.h"
#include "framework/UserFiles.h"
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class UserFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "prog/data");
        dir.Write("prog/data/level1.dat", "shipped");
        Nuvo::SetProgramExecutablePath(dir / "prog/vantor");
    }
    void TearDown() override {
        ::chmod((dir / "prog").c_str(), 0755);
        Nuvo::SetProgramExecutablePath("");
    }
    void Install() { ASSERT_EQ(::chmod((dir / "prog").c_str(), 0555), 0); }

    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (dir / "share").c_str()};
};

} // namespace

TEST(UserFolders, FollowTheDesktopRules) {
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv c("XDG_CONFIG_HOME", "/cfg");
        ScopedEnv d("XDG_DATA_HOME", "/dat");
        EXPECT_EQ(platform::UserConfigFolder(), "/cfg");
        EXPECT_EQ(platform::UserDataFolder(), "/dat");
    }
    {
        // Unset, empty or relative: the defaults under the home folder.
        ScopedEnv c("XDG_CONFIG_HOME", nullptr);
        ScopedEnv d("XDG_DATA_HOME", "relative/share");
        EXPECT_EQ(platform::UserConfigFolder(), "/home/player/.config");
        EXPECT_EQ(platform::UserDataFolder(), "/home/player/.local/share");
        ScopedEnv e("XDG_CONFIG_HOME", "");
        EXPECT_EQ(platform::UserConfigFolder(), "/home/player/.config");
    }
}

TEST(UserFolders, WritableByThePermissionBits) {
    TempDir dir;
    EXPECT_TRUE(platform::FolderWritable(dir.path));
    dir.Write("file", "x");
    EXPECT_FALSE(platform::FolderWritable(dir / "file"));
    EXPECT_FALSE(platform::FolderWritable(dir / "missing"));
    fs::create_directories(dir / "ro");
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
    // Also for the superuser, who could write there anyway.
    EXPECT_FALSE(platform::FolderWritable(dir / "ro"));
    ::chmod((dir / "ro").c_str(), 0755);
}

TEST_F(UserFiles, AWritableProgramFolderKeepsEverythingWhereItWas) {
    EXPECT_TRUE(Nuvo::ProgramFolderWritable());
    EXPECT_EQ(Nuvo::SettingsFilePath("settings.ini"), "settings.ini");
    EXPECT_EQ(Nuvo::WritableDataPath("data\\level1.dat"), dir / "prog/data/level1.dat");
    EXPECT_EQ(Nuvo::WritableDataPath("shot.igf"), dir / "prog/shot.igf");
    EXPECT_EQ(Nuvo::ReadableDataPath("data\\level1.dat"), dir / "prog/data/level1.dat");
    EXPECT_FALSE(fs::exists(dir / "config"));
    EXPECT_FALSE(fs::exists(dir / "share"));
}

TEST_F(UserFiles, AnInstalledProgramUsesThePerUserFolders) {
    Install();
    EXPECT_FALSE(Nuvo::ProgramFolderWritable());
    // Folders on the way are made when a path is asked for.
    EXPECT_EQ(Nuvo::SettingsFilePath("settings.ini"), dir / "config/vantor/settings.ini");
    EXPECT_TRUE(fs::is_directory(dir / "config/vantor"));
    EXPECT_EQ(Nuvo::WritableDataPath("shot.igf"), dir / "share/vantor/shot.igf");
    EXPECT_EQ(Nuvo::WritableDataPath("data\\level2.dat"), dir / "share/vantor/data/level2.dat");
    EXPECT_TRUE(fs::is_directory(dir / "share/vantor/data"));

    // The shipped level until the player has an own copy, then the copy.
    EXPECT_EQ(Nuvo::ReadableDataPath("data\\level1.dat"), dir / "prog/data/level1.dat");
    dir.Write("share/vantor/data/level1.dat", "edited");
    EXPECT_EQ(Nuvo::ReadableDataPath("data\\level1.dat"), dir / "share/vantor/data/level1.dat");
    EXPECT_EQ(Nuvo::ReadableDataPath("data\\level3.dat"), dir / "prog/data/level3.dat");
}
