#include "launch/launch.h"

#include "launch/TovikGlobals.h"
#include "platform/exception.h"
#include "platform/process.h"
#include "runtime/ClassPath.h"
#include "runtime/JavaRuntime.h"

namespace tovik {

namespace {

// Applies one option word to the arguments; returns false when the option
// needs a value that is not there, which ends parsing.
bool ApplyOption(const StringList& arguments, std::size_t& index, LaunchArguments& parsed) {
  const std::string& argument = arguments[index];
  const std::string key = "-" + LowerCase(argument.substr(1));
  if (key == "-11" || key == "-1.1" || key == "-1") {
    parsed.PreferJava11 = true;
  } else if (key == "-12" || key == "-1.2" || key == "-2") {
    parsed.PreferJava11 = false;
    parsed.PreferMicrosoft = false;
  } else if (key == "-m") {
    // With both preferences set the runtime layer tries Java 1.1 first.
    parsed.PreferMicrosoft = true;
    parsed.PreferJava11 = true;
  } else if (key == "-q" || key == "-quiet") {
    parsed.Quiet = true;
  } else if (key == "-p" || key == "-pause") {
    SetPauseOnExit(true);
  } else if (key == "-classic") {
    TJavaRuntime::SetUseClassicVM(true);
  } else if (key == "-hotspot") {
    TJavaRuntime::SetUseClassicVM(false);
  } else if (key == "-classpath" || key == "-cp") {
    if (++index == arguments.size()) return false;
    parsed.VmOptions.push_back(key + " " + arguments[index]);
  } else {
    parsed.VmOptions.push_back(argument);
  }
  return true;
}

}  // namespace

LaunchArguments ParseLaunchArguments(const StringList& arguments) {
  LaunchArguments parsed;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (!parsed.Target.empty()) {
      parsed.ProgramArgs.push_back(argument);
    } else if (argument.empty()) {
      continue;  // as on Windows, where "" forms no argument
    } else if (argument[0] != '-' && argument[0] != '/') {
      parsed.Target = argument;
    } else if (!ApplyOption(arguments, index, parsed)) {
      break;
    }
  }
  return parsed;
}

void ShowUsage() { ShowLines(Usage); }

void Launch() {
  const LaunchArguments arguments = ParseLaunchArguments(ProgramArguments());
  if (arguments.Target.empty()) {
    ShowUsage();
    return;
  }
  if (HasConsole() && !arguments.Quiet) ShowLines(Banner);
  throw Exception("Running Java programs is not available in this build yet");
}

void RunProgram() {
  try {
    Launch();
  } catch (const EClasspathException& error) {
    ShowLines({error.Message()});
    ExitProgram(1);
  } catch (const Exception& error) {
    ShowLines({"Unexpected Error Occurred", error.Message()});
    ExitProgram(1);
  }
  ExitProgram(0);
}

}  // namespace tovik
