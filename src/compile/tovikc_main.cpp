// The compile utility.
#include "common/exit.h"
#include "common/messages.h"
#include "compile/Compile.h"
#include "platform/process.h"
#include "runtime/java_host.h"

namespace tovik {

// Runs the compile on the process's runtime; only here does the process end.
[[noreturn]] void RunProgram() {
  TProcessJavaHost java(ShowWarning);
  RunGuarded([&java] { return CompileMain(ProgramArguments(), java, LoadJikesEngine); },
             ReportCompileFailure);
}

}  // namespace tovik

int main(int argc, char** argv) {
  tovik::IgnoreBrokenPipes();
  tovik::SetProgramArguments(argc, argv);
  tovik::SetHasConsole(true);
  tovik::RunProgram();
}
