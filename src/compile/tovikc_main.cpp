// The compile utility.
#include "compile/Compile.h"
#include "launch/TovikGlobals.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  tovik::SetProgramArguments(argc, argv);
  tovik::SetHasConsole(true);
  tovik::RunProgram();
}
