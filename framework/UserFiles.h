#pragma once
// Where the program keeps the files it writes. Run from a program folder it may write (the source
// tree), everything stays where it always was: the settings file in the working folder, the log,
// screenshots and edited levels in the program folder. When the program folder cannot be written
// (an installed game), settings go to <user config folder>/vantor and the rest to
// <user data folder>/vantor (the desktop's per-user folders, platform/UserFolders.h), and a data
// file found there is read in place of the shipped one.

#include <string>

namespace Nuvo {

// The folder name under the per-user folders.
constexpr const char* kUserFolderName = "vantor";

bool ProgramFolderWritable();

// The settings file `name` to read and write; its folder is created when it is a per-user one. ""
// when there is none (an installed game without a home folder).
std::string SettingsFilePath(const std::string& name);
// Where to write the data file `relative` (a program-folder relative name such as
// "data\level1.dat"); folders on the way are created.
std::string WritableDataPath(const std::string& relative);
// Where to read the data file `relative` from: the user's copy when there is one, else the
// program folder's.
std::string ReadableDataPath(const std::string& relative);

// The per-user folders in use ("" while the program folder is writable).
std::string UserSettingsFolder();
std::string UserDataFolder();

} // namespace Nuvo
