// The JPython launcher.
#include "common/exit.h"
#include "common/messages.h"
#include "jpython/JPython.h"
#include "platform/process.h"
#include "runtime/java_host.h"

namespace tovik {

// Runs the interpreter on the process's runtime; only here does the process
// end.
[[noreturn]] void RunProgram() {
  TProcessJavaHost java(ShowWarning);
  RunGuarded(
      [&java] { return TExitStatus{.code = RunJPython(ProgramArguments(), java)}; },
      [](const Exception& error) { return TExitStatus{.code = ReportJPythonFailure(error)}; });
}

}  // namespace tovik

int main(int argc, char** argv) {
  tovik::IgnoreBrokenPipes();
  tovik::SetProgramArguments(argc, argv);
  tovik::SetHasConsole(true);
  tovik::RunProgram();
}
