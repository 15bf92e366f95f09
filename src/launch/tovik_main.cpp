// The launcher: tovik, the console program, and tovikw, the same sources
// built as a windowed program (TOVIK_CONSOLE 0) that never touches standard
// input or output.
#include "launch/TovikGlobals.h"
#include "launch/launch.h"
#include "platform/process.h"
#include "runtime/JavaHost.h"

namespace tovik {

// Runs the launch on the process's runtime; only here does the process end.
[[noreturn]] void RunProgram() {
  RunGuarded([] { return Launch(ProgramArguments(), ProcessJavaHost(), ShowAppletInFrame); },
             ReportLaunchFailure);
}

}  // namespace tovik

int main(int argc, char** argv) {
  tovik::SetProgramArguments(argc, argv);
  tovik::SetHasConsole(TOVIK_CONSOLE != 0);
  tovik::RunProgram();
}
