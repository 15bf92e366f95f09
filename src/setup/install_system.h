// What setup does differently on each system: where the files go and what
// they are called, how the commands are registered with the desktop, and
// the texts that name these places. InstallSystem_posix.cpp and
// InstallSystem_win32.cpp implement it.
#pragma once

#include <string>

#include "setup/launch_verbs.h"

namespace tovik {

// The Windows directory, or the user's ~/.local/bin.
std::string InstallDirectory();
// Makes the directory the files are copied into when it is missing.
void MakeInstallDirectory(const std::string& directory);
// "tovik" gives "tovik.exe" on Windows and "tovik" on POSIX.
std::string ExecutableFileName(const std::string& base_name);

std::string CopyQuestion(const std::string& directory);
std::string RegisterQuestion();
std::string UninstallQuestionFor(const std::string& directory);

// Whether a question can be answered at all: false on POSIX with neither a
// display nor a terminal, where every question takes its safe answer.
bool UserCanAnswer();

// Registers the launch commands of the installed runtimes and the folder
// command. False when it failed, after telling the user.
bool RegisterCommands(const std::string& directory, const TInstalledRuntimes& runtimes);
// Removes what RegisterCommands wrote, and the directories setup made that
// are empty now. False when something could not be removed, after telling the
// user.
bool UnregisterCommands(const std::string& directory);

// The closing message of an installation into the directory.
std::string ClosingMessage(const std::string& directory);

}  // namespace tovik
