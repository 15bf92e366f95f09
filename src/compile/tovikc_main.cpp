// The compile utility.
#include "compile/Compile.h"
#include "launch/TovikGlobals.h"
#include "platform/process.h"
#include "runtime/JavaHost.h"

namespace tovik {

// Runs the compile on the process's runtime; only here does the process end.
[[noreturn]] void RunProgram() {
  RunGuarded([] { return CompileMain(ProgramArguments(), ProcessJavaHost(), LoadJikesEngine); },
             ReportCompileFailure);
}

}  // namespace tovik

int main(int argc, char** argv) {
  tovik::SetProgramArguments(argc, argv);
  tovik::SetHasConsole(true);
  tovik::RunProgram();
}
