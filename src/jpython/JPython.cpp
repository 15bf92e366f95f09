#include "jpython/JPython.h"

#include <algorithm>

#include "jni/JavaEnv.h"
#include "jpython/JPythonTexts.h"
#include "launch/TovikGlobals.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace tovik {

namespace {

constexpr const char* kArchives[] = {"jpython.jar", "jython.jar"};
// The interpreter's main classes, oldest first. JPython took the "-c"
// command with the blank that joins it to "-c"; Jython refuses a command
// that begins with a blank, so it gets the command without it.
struct MainClass {
  const char* name;
  bool command_without_blank;
};
constexpr MainClass kMainClasses[] = {{"org.python.util.jpython", false},
                                      {"org.python.core.jpython", false},
                                      {"org.python.util.jython", true}};

// Where a user installs the interpreter: each drive's root from C: on
// Windows; on POSIX the roots of system-wide installations.
StringList SearchRoots() {
  if constexpr (kNativeStyle == PathStyle::kPosix) {
    return {"/", "/opt/", "/usr/local/", "/usr/share/"};
  }
  StringList roots;
  for (const auto& drive : Drives()) {
    if (UpperCase(drive.substr(0, 1)) >= "C") roots.push_back(drive);
  }
  return roots;
}

bool IsInstallation(const std::string& dir) {
  for (const char* archive : kArchives) {
    if (FileExists(IncludeTrailingDelimiter(dir) + archive)) return true;
  }
  return false;
}

// The script as the interpreter gets it ("hello" becomes "hello.py" when
// only that exists), or empty when neither exists.
std::string ResolveScript(const std::string& script) {
  if (FileExists(script)) return script;
  if (FileExists(script + ".py")) return script + ".py";
  return {};
}

StringList ArgumentsFor(const MainClass& main_class, StringList args) {
  auto command = std::find(args.begin(), args.end(), "-c");
  if (main_class.command_without_blank && command != args.end() && command + 1 != args.end()) {
    (command + 1)->erase(0, 1);
  }
  return args;
}

// The exit code: 1 when the interpreter's main ended by throwing.
int RunInterpreter(TJavaHost& java, const StringList& args) {
  for (const MainClass& main_class : kMainClasses) {
    try {
      return java.RunProgramToEnd(main_class.name, ArgumentsFor(main_class, args)) ? 0 : 1;
    } catch (const EJavaClassNotFound&) {
      if (&main_class == &kMainClasses[std::size(kMainClasses) - 1]) throw;
    }
  }
  return 1;
}

}  // namespace

JPythonArguments ParseJPythonArguments(const StringList& arguments) {
  JPythonArguments parsed;
  parsed.ShowUsage = arguments.size() > 1 && (arguments[1] == "-?" || arguments[1] == "/?");
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    const std::string option = LowerCase(argument);
    if (!parsed.Script.empty()) {
      parsed.ScriptArgs.push_back(argument);
    } else if (argument.empty()) {
      continue;  // as on Windows, where "" forms no argument
    } else if (argument[0] != '-') {
      parsed.Script = argument;
    } else if (ApplyRuntimeVersionFlag(option, parsed.Runtime)) {
      continue;
    } else if (option == "-q" || option == "-quiet") {
      parsed.Quiet = true;
    } else if (option == "-classic") {
      parsed.Runtime.UseClassicVM = true;
    } else if (option == "-i" || option == "-s" || option == "-x") {
      parsed.JPythonOptions.push_back("-i");
    } else if (option == "-c" && index + 1 < arguments.size()) {
      std::string command;
      while (++index < arguments.size()) command += " " + arguments[index];
      parsed.JPythonOptions.insert(parsed.JPythonOptions.end(), {"-c", command});
      parsed.Command = true;
    } else if ((option == "-cp" || option == "-classpath") && index + 1 < arguments.size()) {
      parsed.VmOptions.push_back(option + " " + arguments[++index]);
    } else {
      parsed.VmOptions.push_back(option);
    }
  }
  return parsed;
}

void ShowJPythonBanner() { WriteLines(kJPythonBanner); }

void ShowJPythonUsage(const std::string& program_path) {
  ShowJPythonBanner();
  WriteLines(JPythonUsage(ChangeFileExt(ExtractFileName(program_path), "")));
}

void FindJPythonHome(std::string& dir) { FindJPythonHome(dir, SearchRoots()); }

void FindJPythonHome(std::string& dir, const StringList& roots) {
  for (const auto& root : roots) {
    for (const char* mask : {"jpython*", "jython*"}) {
      for (const auto& entry : FindEntries(root + mask)) {
        if (entry.directory && IsInstallation(root + entry.name)) {
          dir = root + entry.name;
          return;
        }
      }
    }
  }
}

std::string JPythonArchive(const std::string& home) {
  const std::string dir = IncludeTrailingDelimiter(home);
  for (const char* archive : kArchives) {
    if (FileExists(dir + archive)) return dir + archive;
  }
  return dir + kArchives[0];
}

int RunJPython(const StringList& command_line, TJavaHost& java) {
  const JPythonArguments arguments = ParseJPythonArguments(command_line);
  if (arguments.ShowUsage) {
    ShowJPythonUsage(command_line.at(0));
    return 0;
  }
  std::string home = GetEnv("JPYTHON_HOME");
  StringList interpreter_args = arguments.JPythonOptions;
  std::string script_dir;
  if (!arguments.Script.empty()) {
    const std::string script = ResolveScript(arguments.Script);
    if (script.empty()) {
      WriteLine(ScriptNotFound(arguments.Script));
      return 1;
    }
    script_dir = ExtractFileDir(ExpandFileName(script));
    interpreter_args.push_back(script);
    interpreter_args.insert(interpreter_args.end(), arguments.ScriptArgs.begin(),
                            arguments.ScriptArgs.end());
  }
  if (!arguments.Quiet && !arguments.Command) ShowJPythonBanner();

  java.Choose(arguments.Runtime);
  java.ProcessVMOptions(arguments.VmOptions);
  if (home.empty()) FindJPythonHome(home);
  if (home.empty()) {
    WriteLines(kNoJPythonHome);
    return 1;
  }
  java.VMOptions().AddProperty("python.home=" + home);
  java.VMOptions().AddProperty("install.root=" + home);
  if (!script_dir.empty()) java.AddClassPath(script_dir);
  java.AddClassPath(JPythonArchive(home));
  java.SetExitHook(ExitProgram);
  return RunInterpreter(java, interpreter_args);
}

int ReportJPythonFailure(const Exception& error) {
  WriteLine(error.Message());
  return kFailureExitCode;
}

}  // namespace tovik
