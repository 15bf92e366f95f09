// The launcher: tovik, the console program, and tovikw, the same sources
// built as a windowed program (TOVIK_CONSOLE 0) that never touches standard
// input or output.
#include "common/exit.h"
#include "common/messages.h"
#include "launch/launch.h"
#include "launch/launch_texts.h"
#include "platform/dialog.h"
#include "platform/error_tail.h"
#include "platform/path.h"
#include "platform/process.h"
#include "runtime/java_host.h"

namespace tovik {

namespace {

// How much of a failed program's standard error the windowed launcher shows.
constexpr std::size_t kShownErrorLines = 40;

// Exit codes above this one tell of a signal that ended the VM (143 for
// SIGTERM): the program was stopped, it did not fail.
constexpr int kLastProgramExitCode = 128;

// The process's runtime. Never freed: the VM may use it until the process
// has ended, and the exit notice asks it which runtime ran.
TProcessJavaHost& ProcessJavaHost() {
  static auto* const host = new TProcessJavaHost(ShowWarning);
  return *host;
}

// The program the command line runs, as the user knows it: the target's
// file name, or the class name.
std::string ProgramName() {
  return ExtractFileName(ParseLaunchArguments(ProgramArguments()).Target);
}

// A desktop shows no console: when a program on a runtime of today fails,
// a box with the error icon says so, with the last lines the program wrote
// to standard error. A failure the launcher has shown already, with nothing
// on standard error to add, gets no second box. Should the boxes have lost
// their display, those lines are on standard error already.
void ShowFailureOfTheProgram(int code) {
  const std::string errors = FinishErrorTail();
  const TJavaRuntime* runtime = ProcessJavaHost().Chosen();
  if (code == 0 || code > kLastProgramExitCode || runtime == nullptr || !runtime->IsModern() ||
      (errors.empty() && LinesWereShown()) || !SystemDialogsAreWindows()) {
    return;
  }
  StringList lines = {ProgramEnded(ProgramName(), code)};
  if (!errors.empty()) {
    lines.push_back("");
    for (auto& line : Split(errors.substr(0, errors.size() - 1), '\n')) {
      lines.push_back(std::move(line));
    }
  }
  ShowLines(lines, TDialogStyle::kError);
}

}  // namespace

// Runs the launch on the process's runtime; only here does the process end.
[[noreturn]] void RunProgram() {
  if (!HasConsole() && SystemDialogsAreWindows()) {
    StartErrorTail(kShownErrorLines);
    AddExitNotice(ShowFailureOfTheProgram);
  }
  RunGuarded([] { return Launch(ProgramArguments(), ProcessJavaHost(), ShowAppletInFrame); },
             ReportLaunchFailure);
}

}  // namespace tovik

int main(int argc, char** argv) {
  tovik::IgnoreBrokenPipes();
  tovik::SetProgramArguments(argc, argv);
  tovik::SetHasConsole(TOVIK_CONSOLE != 0);
  tovik::SetMessageStream(tovik::TMessageStream::kError);
  tovik::RunProgram();
}
