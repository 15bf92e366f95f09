// The JPython launcher.
#include "jpython/JPython.h"
#include "launch/TovikGlobals.h"
#include "platform/process.h"
#include "runtime/JavaHost.h"

namespace tovik {

// Runs the interpreter on the process's runtime; only here does the process
// end.
[[noreturn]] void RunProgram() {
  RunGuarded([] { return RunJPython(ProgramArguments(), ProcessJavaHost()); },
             ReportJPythonFailure);
}

}  // namespace tovik

int main(int argc, char** argv) {
  tovik::SetProgramArguments(argc, argv);
  tovik::SetHasConsole(true);
  tovik::RunProgram();
}
