#include <filesystem>
#include <fstream>

#include "platform/dialog.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "setup/DesktopEntries.h"
#include "setup/InstallSystem.h"
#include "setup/SetupTexts.h"

namespace tovik {

namespace {

namespace fs = std::filesystem;

bool OnSearchPath(const std::string& directory) {
  for (const auto& entry : Split(GetEnv("PATH"), ':')) {
    if (!entry.empty() && ExcludeTrailingDelimiter(entry) == directory) return true;
  }
  return false;
}

bool StrictlyBelow(const fs::path& directory, const fs::path& home) {
  const fs::path relative = directory.lexically_relative(home);
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// Removes the directory when it is empty, then its parents below HOME while
// they are empty too: setup made them, and they hold nothing now.
void RemoveEmptyDirectories(const fs::path& made) {
  const fs::path home = fs::path(GetEnv("HOME")).lexically_normal();
  std::error_code error;
  for (fs::path directory = made.lexically_normal();
       StrictlyBelow(directory, home) && fs::is_empty(directory, error) && !error;
       directory = directory.parent_path()) {
    fs::remove(directory, error);
  }
}

}  // namespace

std::string InstallDirectory() { return WindowsDirectory(); }

std::string ExecutableFileName(const std::string& base_name) { return base_name; }

std::string CopyQuestion(const std::string& directory) { return CopyToUserQuestion(directory); }

std::string RegisterQuestion() { return kDesktopQuestion; }

std::string UninstallQuestionFor(const std::string& directory) {
  return UninstallQuestion(directory);
}

// The dialog layer shows a question in a window when it has a display and a
// dialog tool; else it asks on the terminal.
bool UserCanAnswer() { return SystemDialogsAreWindows() || std::ifstream("/dev/tty").is_open(); }

bool RegisterCommands(const std::string& directory, const TInstalledRuntimes& runtimes) {
  return WriteDesktopEntries(directory, runtimes, UserDesktopPlaces());
}

bool UnregisterCommands(const std::string& directory) {
  const TDesktopPlaces places = UserDesktopPlaces();
  const bool removed = RemoveDesktopEntries(places);
  for (const auto& made : {fs::path(directory), fs::path(places.Applications),
                           fs::path(places.MimeAppsList).parent_path()}) {
    RemoveEmptyDirectories(made);
  }
  return removed;
}

std::string ClosingMessage(const std::string& directory) {
  if (OnSearchPath(directory)) return kSetupComplete;
  return std::string(kSetupComplete) + "\n" + NotOnPathNote(directory);
}

}  // namespace tovik
