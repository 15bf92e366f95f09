// The console launcher.
#include "launch/TovikGlobals.h"
#include "launch/launch.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  tovik::SetProgramArguments(argc, argv);
  tovik::SetHasConsole(true);
  tovik::RunProgram();
}
