/*
 * Setup on POSIX puts the files where WindowsDirectory points, without extensions, and registers
 * commands as desktop entries in the places UserDesktopPlaces gives. Each directory setup makes is
 * recorded in MadeDirectoriesRecord. Uninstalling removes the desktop entries first and then the
 * recorded directories.
 */
#include <fstream>

#include "platform/dialog.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "setup/desktop_entries.h"
#include "setup/install_system.h"
#include "setup/made_directories.h"
#include "setup/setup_texts.h"

namespace tovik {

namespace {

// Empty PATH entries are skipped, and a trailing delimiter is ignored: "/opt/bin/" matches
// "/opt/bin".
bool OnSearchPath(const std::string& directory) {
  for (const auto& entry : Split(GetEnv("PATH"), ':')) {
    if (!entry.empty() && ExcludeTrailingDelimiter(entry) == directory) return true;
  }
  return false;
}

}  // namespace

std::string InstallDirectory() { return WindowsDirectory(); }

void MakeInstallDirectory(const std::string& directory) {
  MakeDirectories({directory}, UserDesktopPlaces().MadeDirectoriesRecord);
}

std::string ExecutableFileName(const std::string& base_name) { return base_name; }

std::string CopyQuestion(const std::string& directory) { return CopyToUserQuestion(directory); }

std::string RegisterQuestion() { return kDesktopQuestion; }

std::string UninstallQuestionFor(const std::string& directory) {
  return UninstallQuestion(directory);
}

// The dialog layer shows a question in a window when it has a display and a
// dialog tool; else it asks on the terminal.
bool UserCanAnswer() { return SystemDialogsAreWindows() || std::ifstream("/dev/tty").is_open(); }

// The mimeapps.list is written only when there is a default command.
bool RegisterCommands(const std::string& directory, const TInstalledRuntimes& runtimes) {
  const TDesktopPlaces places = UserDesktopPlaces();
  StringList directories = {places.Applications};
  // The mimeapps.list directory is made only when some runtime gives a verb.
  if (!InstalledVerbs(runtimes).empty()) {
    directories.push_back(ExtractFileDir(places.MimeAppsList));
  }
  MakeDirectories(directories, places.MadeDirectoriesRecord);
  return WriteDesktopEntries(directory, runtimes, places);
}

bool UnregisterCommands(const std::string&) {
  const TDesktopPlaces places = UserDesktopPlaces();
  const bool removed = RemoveDesktopEntries(places);
  // The made directories go after the entries, because only empty ones can be removed; the result
  // reports only the entries.
  RemoveMadeDirectories(places.MadeDirectoriesRecord);
  return removed;
}

std::string ClosingMessage(const std::string& directory) {
  // When the directory is not on PATH, a note naming it is added after the completion text.
  if (OnSearchPath(directory)) return kSetupComplete;
  return std::string(kSetupComplete) + "\n" + NotOnPathNote(directory);
}

}  // namespace tovik
