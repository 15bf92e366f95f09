// The installer: copies the tools from setup's own directory into the
// directory programs are started from, and registers the commands that
// launch class files with tovikw and recompile a folder's sources with
// tovikc. "setup -u" takes both back.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"
#include "setup/launch_verbs.h"

namespace tovik {

// The exit code of a command line setup does not understand.
inline constexpr int kUsageExitCode = 2;

// A file setup copies; an optional one only when it is beside setup.
struct TSetupFile {
  std::string Name;
  bool Optional;
};

// The files in the order they are copied: the three programs, then the
// optional tovikp, Jikes engine, drumlin library and class loader archive.
std::vector<TSetupFile> SetupFiles();

// Which kinds of runtime are installed, learnt by creating and freeing one
// runtime of each kind; no VM is loaded.
TInstalledRuntimes ProbeRuntimes();

// Copies the file from setup's directory into the target directory, asking
// before it replaces one. False when the copy failed, after showing it.
bool CopyToWindowsDirectory(const std::string& name, const std::string& windows_directory);

// The installation, from the first question to the closing message.
int RunSetup();
// setup -u: removes the copied files and the registered commands.
int RunUninstall();
// The program: its arguments (without the program path) choose the run.
int SetupMain(const StringList& arguments);

}  // namespace tovik
