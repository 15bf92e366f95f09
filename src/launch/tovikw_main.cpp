// The windowed launcher: the console launcher's flow with every message in a
// message box; it never touches standard input or output.
#include "launch/TovikGlobals.h"
#include "launch/launch.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  tovik::SetProgramArguments(argc, argv);
  tovik::SetHasConsole(false);
  tovik::RunProgram();
}
