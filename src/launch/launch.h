// The launcher's spine: its command line, the launch of one target, and the
// guarded top level that turns escaped exceptions into messages and exit
// codes.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// What the launcher's command line asks for.
struct LaunchArguments {
  StringList VmOptions;    // handed to the runtime's VM option parser, in order
  StringList ProgramArgs;  // the Java program's arguments
  std::string Target;      // the first argument that is not an option
  bool Quiet = false;      // no banner, status report or "Could not find file" notes
  bool PreferJava11 = false;
  bool PreferMicrosoft = false;
};

// Parses arguments[1..] (arguments[0], the program path, is not looked at).
// Sets the pause flag and the classic-VM preference as it goes; never fails.
LaunchArguments ParseLaunchArguments(const StringList& arguments);

// Shows the usage text.
void ShowUsage();

// Hands the runtime preferences of the command line to the runtime layer;
// before the runtime is first asked for.
void ApplyRuntimePreferences(const LaunchArguments& arguments);

// Runs one launch from the process's command line.
void Launch();

// Runs Launch and ends the process through ExitProgram: an
// EClasspathException shows its message and exits with 1, any other
// exception shows "Unexpected Error Occurred" and its message and exits
// with 1, a launch that returns exits with 0.
[[noreturn]] void RunProgram();

}  // namespace tovik
