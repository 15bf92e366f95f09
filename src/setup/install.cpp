/*
 * Runs setup and uninstall. SetupMain picks the run from the arguments. RunSetup asks first, makes
 * the install directory, and copies each file in SetupFiles from setup's own directory. It then
 * asks whether to register commands, and registers them for the runtimes that ProbeRuntimes finds.
 * RunUninstall removes every listed file and then the commands. A failed step is shown and the
 * later steps still run; a failed step gives kFailureExitCode, while declining a question gives 0.
 */
#include "setup/install.h"

#include "common/exit.h"
#include "common/option_word.h"
#include "platform/dialog.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/path.h"
#include "runtime/JavaRuntime.h"
#include "setup/install_files.h"
#include "setup/install_system.h"
#include "setup/setup_texts.h"

namespace tovik {

namespace {

bool IsInstalled(TRuntimeKind kind) {
  try {
    // Building a runtime of the kind succeeds only when it is installed. Any exception counts as
    // not installed, and the probe is freed when the try block ends.
    TJavaRuntime probe(kind, {});
    return true;
  } catch (...) {
    return false;
  }
}

// The files are copied from the directory of the running setup program.
std::string SetupDirectory() { return ExtractFilePath(ProgramPath()); }

bool Confirmed(const std::string& question, TDialogButtons buttons) {
  const TDialogResult answer = ShowMessageBox(kSetupCaption, question, buttons);
  // Only OK and Yes count as agreement; every other answer declines.
  return answer == TDialogResult::kOk || answer == TDialogResult::kYes;
}

// Says once, before the first question, when no question can be answered.
void TellWhenNobodyCanAnswer() {
  if (!UserCanAnswer()) ShowMessageBox(kSetupCaption, kNobodyToAsk);
}

int Aborted() {
  ShowMessageBox(kSetupCaption, kSetupAborted);
  return 0;
}

}  // namespace

std::vector<TSetupFile> SetupFiles() {
  return {{ExecutableFileName("tovik"), false},
          {ExecutableFileName("tovikw"), false},
          {ExecutableFileName("tovikc"), false},
          {ExecutableFileName("tovikp"), true},
          {LibraryFileName("jikes"), true},
          {LibraryFileName("drumlin"), true},
          {"tovik-loader.jar", true}};
}

TInstalledRuntimes ProbeRuntimes() {
  TInstalledRuntimes runtimes;
  runtimes.HasJava11 = IsInstalled(rkJava11);
  runtimes.HasJava2 = IsInstalled(rkJava2);
  runtimes.HasMicrosoftVM = IsInstalled(rkMicrosoft);
  return runtimes;
}

bool CopyToWindowsDirectory(const std::string& name, const std::string& windows_directory) {
  const std::string target = JoinPath(windows_directory, {name});
  // A declined overwrite keeps the old file and counts as success, so it does not raise the exit
  // code.
  if (FileExists(target) && !Confirmed(OverwriteQuestion(target), TDialogButtons::kYesNo)) {
    return true;
  }
  if (CopyFileTo(JoinPath(SetupDirectory(), {name}), target, false)) return true;
  ShowMessageBox(kSetupErrorCaption, CopyFailure(target));
  return false;
}

int RunSetup() {
  const std::string directory = InstallDirectory();
  TellWhenNobodyCanAnswer();
  if (!Confirmed(CopyQuestion(directory), TDialogButtons::kOkCancel)) return Aborted();
  MakeInstallDirectory(directory);
  bool copied = true;
  for (const auto& file : SetupFiles()) {
    // An optional file that is not beside setup is skipped silently; a required one that is
    // missing fails its copy and is shown.
    if (file.Optional && !FileExists(JoinPath(SetupDirectory(), {file.Name}))) continue;
    // The copy comes before the && so that every file is tried even after an earlier one failed.
    copied = CopyToWindowsDirectory(file.Name, directory) && copied;
  }
  // A failed copy has been shown; setup goes on, and its exit code tells.
  const int code = copied ? 0 : kFailureExitCode;
  if (!Confirmed(RegisterQuestion(), TDialogButtons::kYesNo)) return code;
  // A failed registration makes the exit code a failure even when every copy succeeded, and no
  // closing message is shown.
  if (!RegisterCommands(directory, ProbeRuntimes())) return kFailureExitCode;
  ShowMessageBox(kSetupCompleteCaption, ClosingMessage(directory));
  return code;
}

int RunUninstall() {
  const std::string directory = InstallDirectory();
  TellWhenNobodyCanAnswer();
  if (!Confirmed(UninstallQuestionFor(directory), TDialogButtons::kOkCancel)) return Aborted();
  bool removed = true;
  for (const auto& file : SetupFiles()) {
    // Every listed file is tried, optional ones included; a file that is not there counts as
    // removed.
    removed = RemoveInstalledFile(JoinPath(directory, {file.Name})) && removed;
  }
  // The commands are taken back even when a file could not be removed.
  removed = UnregisterCommands(directory) && removed;
  if (!removed) return kFailureExitCode;
  ShowMessageBox(kSetupCaption, kUninstallComplete);
  return 0;
}

int SetupMain(const StringList& arguments) {
  if (arguments.empty()) return RunSetup();
  // Exactly one option word whose text after its first character is "u", compared by SameText,
  // such as "-u" or "-U". "-u more" or "-x" gets the usage instead.
  if (arguments.size() == 1 && IsOptionWord(arguments[0]) &&
      SameText(arguments[0].substr(1), "u")) {
    return RunUninstall();
  }
  ShowMessageBox(kSetupCaption, kSetupUsage);
  return kUsageExitCode;
}

}  // namespace tovik
