/*
 * Setup on Windows copies the .exe files into WindowsDirectory and registers Explorer commands
 * under HKEY_CLASSES_ROOT. RegisterExplorerCommands shows its own failures, so only a failed
 * unregistration is shown here.
 */
#include "platform/dialog.h"
#include "platform/file_system.h"
#include "setup/explorer_commands.h"
#include "setup/install_system.h"
#include "setup/setup_texts.h"

namespace tovik {

std::string InstallDirectory() { return WindowsDirectory(); }

// A directory that cannot be made shows as failed copies.
void MakeInstallDirectory(const std::string& directory) { ForceDirectories(directory); }

std::string ExecutableFileName(const std::string& base_name) { return base_name + ".exe"; }

std::string CopyQuestion(const std::string& directory) { return CopyToWindowsQuestion(directory); }

std::string RegisterQuestion() { return kExplorerQuestion; }

std::string UninstallQuestionFor(const std::string& directory) {
  return UninstallExplorerQuestion(directory);
}

// A message box can always be answered.
bool UserCanAnswer() { return true; }

bool RegisterCommands(const std::string& directory, const TInstalledRuntimes& runtimes) {
  return RegisterExplorerCommands(directory, runtimes);
}

// UnregisterExplorerCommands shows nothing itself, so its failure is shown here before setup goes
// on.
bool UnregisterCommands(const std::string& directory) {
  if (UnregisterExplorerCommands(directory)) return true;
  ShowMessageBox(kSetupErrorCaption, kUnregisterFailure);
  return false;
}

std::string ClosingMessage(const std::string&) { return kSetupComplete; }

}  // namespace tovik
