#include "platform/dialog.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "setup/ExplorerCommands.h"
#include "setup/InstallSystem.h"
#include "setup/SetupTexts.h"

namespace tovik {

// The system directory is the Windows directory's "system32".
std::string InstallDirectory() {
  return ExtractFileDir(ExcludeTrailingDelimiter(SystemDirectory()));
}

std::string ExecutableFileName(const std::string& base_name) { return base_name + ".exe"; }

std::string CopyQuestion(const std::string& directory) { return CopyToWindowsQuestion(directory); }

std::string RegisterQuestion() { return kExplorerQuestion; }

std::string UninstallQuestionFor(const std::string& directory) {
  return UninstallFilesQuestion(directory);
}

// A message box can always be answered.
bool UserCanAnswer() { return true; }

bool RegisterCommands(const std::string& directory, const TInstalledRuntimes& runtimes) {
  if (RegisterExplorerCommands(directory, runtimes)) return true;
  ShowMessageBox(kSetupErrorCaption, kClassKeyFailure);
  return false;
}

// The registry layer cannot delete keys yet, so the commands stay.
bool UnregisterCommands(const std::string&) { return true; }

std::string ClosingMessage(const std::string&) { return kSetupComplete; }

}  // namespace tovik
