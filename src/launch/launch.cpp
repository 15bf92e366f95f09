#include "launch/launch.h"

#include "jni/JavaEnv.h"
#include "launch/TovikGlobals.h"
#include "launch/applet.h"
#include "launch/report.h"
#include "launch/target.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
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

// The class a target names when no file of that name can be opened: an
// archive name as it stands, else the name without ".class". The console is
// told which file was missing.
std::string ClassNameOfMissingFile(const std::string& target, bool report) {
  const std::string ext = LowerCase(ExtractFileExt(target));
  const bool archive = ext == ".zip" || ext == ".jar";
  std::string file_name = target;
  if (!archive) ForceExtension(file_name, ".class");
  const std::string class_name = archive ? target : file_name.substr(0, file_name.size() - 6);
  if (report) {
    ShowLines(
        {"Could not find file " + file_name, "will attempt to launch class " + class_name, ""});
  }
  return class_name;
}

TJavaRuntime& ChooseRuntime(const LaunchArguments& arguments) {
  ApplyRuntimePreferences(arguments);
  try {
    return TJavaRuntime::GetDefault();
  } catch (const EJavaRuntimeNotFound& error) {
    ShowLines({error.Message()});
    ExitProgram(1);
  }
}

// Runs main and waits for the program's threads. A class the VM cannot load
// is reported, a class without a static main is tried as an applet, and a
// main that ended by throwing (the VM has printed why) fails the launch.
void RunMainOrApplet(TJavaRuntime& runtime, const std::string& main_class,
                     const StringList& program_args, const std::string& file_name, bool report) {
  try {
    if (!runtime.RunProgramToEnd(main_class, program_args)) ExitProgram(1);
  } catch (const EJavaClassNotFound&) {
    ReportClassNotLoaded(main_class, file_name);
    ExitProgram(1);
  } catch (const EJavaMethodNotFound&) {
    RunAppletOrFail(main_class, report);
  }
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
    } else if (!IsOptionWord(argument)) {
      parsed.Target = argument;
    } else if (!ApplyOption(arguments, index, parsed)) {
      break;
    }
  }
  return parsed;
}

void ShowUsage() { ShowLines(Usage); }

void ApplyRuntimePreferences(const LaunchArguments& arguments) {
  TJavaRuntime::SetPreferMicrosoft(arguments.PreferMicrosoft);
  TJavaRuntime::SetPreferJava11(arguments.PreferJava11);
}

void Launch() {
  const LaunchArguments arguments = ParseLaunchArguments(ProgramArguments());
  if (arguments.Target.empty()) {
    ShowUsage();
    return;
  }
  const bool report = HasConsole() && !arguments.Quiet;
  if (report) ShowLines(Banner);

  std::string target = arguments.Target;
  if (LowerCase(ExtractFileExt(target)) == ".java") {
    try {
      RunSourceFile(target, arguments);
      return;
    } catch (const EJavaClassNotFound&) {
      target.resize(target.size() - 5);
    }
  }

  bool found_in_archive = false;
  std::unique_ptr<TClassFile> class_file;
  std::string main_class;
  try {
    class_file = OpenTarget(target, found_in_archive);
    main_class = class_file->ThisClassName();
  } catch (const EFOpenError&) {
    main_class = ClassNameOfMissingFile(target, report);
    target.clear();
  }

  TJavaRuntime& runtime = ChooseRuntime(arguments);
  runtime.ProcessVMOptions(arguments.VmOptions);
  std::string root;
  if (class_file && !found_in_archive) {
    runtime.AddClassRoot(main_class, target, root);
    TJavaRuntime::AddArchiveRoot(root);
  }
  if (runtime.IsMicrosoft()) SetCurrentDir(root);
  if (class_file && !class_file->HasMain()) {
    // The applet has run until its VM ended; trying main now would only
    // start it a second time.
    RunAppletOrFail(main_class, report);
    return;
  }
  class_file.reset();
  runtime.SetExitHook(ExitProgram);
  if (report) ReportLaunch(main_class);
  RunMainOrApplet(runtime, main_class, arguments.ProgramArgs, target, report);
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
