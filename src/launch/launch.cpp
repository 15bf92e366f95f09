#include "launch/launch.h"

#include <optional>

#include "jni/JavaEnv.h"
#include "launch/LaunchTexts.h"
#include "launch/TovikGlobals.h"
#include "launch/report.h"
#include "launch/source_file.h"
#include "launch/target.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/ClassPath.h"
#include "runtime/ReleaseFile.h"
#include "runtime/VMOptions.h"

namespace tovik {

namespace {

// Applies one option word to the arguments; returns false when the option
// needs a value that is not there, which ends parsing.
bool ApplyOption(const StringList& arguments, std::size_t& index, LaunchArguments& parsed) {
  const std::string& argument = arguments[index];
  // The word as its '-' form: /Q and -q are one option.
  std::string key = LowerCase(argument);
  key.front() = '-';
  if (ApplyRuntimeVersionFlag(key, parsed.Runtime)) return true;
  if (key == "-m") {
    // With both preferences set the runtime layer tries Java 1.1 first.
    parsed.Runtime.PreferMicrosoft = true;
    parsed.Runtime.PreferJava11 = true;
  } else if (key == "-version" || key == "--version") {
    parsed.Version = true;
  } else if (key == "-q" || key == "-quiet") {
    parsed.Quiet = true;
  } else if (key == "-p" || key == "-pause") {
    parsed.Pause = true;
  } else if (key == "--clear-cache") {
    parsed.ClearCache = true;
  } else if (key == "-classic") {
    parsed.Runtime.UseClassicVM = true;
  } else if (key == "-hotspot") {
    parsed.Runtime.UseClassicVM = false;
  } else if (key == "-classpath" || key == "-cp") {
    if (++index == arguments.size()) return false;
    parsed.VmOptions.push_back(key + " " + arguments[index]);
  } else if (RuntimeOptionTakesValue(argument)) {
    if (++index == arguments.size()) return false;
    parsed.VmOptions.push_back(argument + "=" + arguments[index]);
  } else {
    parsed.VmOptions.push_back(argument);
  }
  return true;
}

// The class to run, and what the target's file told about it.
struct ResolvedTarget {
  std::unique_ptr<TClassFile> class_file;  // none when no file could be opened
  std::string main_class;
  std::string file_name;  // the target as typed when a file was read
  bool found_in_archive = false;
};

// The class a target names when no file of that name can be opened: an
// archive name as it stands, else the name without ".class". The console is
// told which file was missing.
std::string ClassNameOfMissingFile(const std::string& target, bool report) {
  const std::string ext = LowerCase(ExtractFileExt(target));
  const bool archive = ext == ".zip" || ext == ".jar";
  std::string file_name = target;
  if (!archive) ForceExtension(file_name, ".class");
  const std::string class_name = archive ? target : file_name.substr(0, file_name.size() - 6);
  if (report) ShowLines(MissingFileNote(file_name, class_name));
  return class_name;
}

// Whether the runtime the preferences choose is one of today's; false when
// none is installed. Only messages that differ by runtime ask.
bool ChoosesModernRuntime(TJavaHost& java, const TRuntimePreferences& preferences) {
  try {
    java.Choose(preferences);
    return java.IsModern();
  } catch (const EJavaRuntimeNotFound&) {
    return false;
  }
}

// None for an archive without a usable class and for a class file that
// cannot be read (the user has been told).
std::optional<ResolvedTarget> ResolveTarget(const std::string& target,
                                            const LaunchArguments& arguments, bool report,
                                            TJavaHost& java) {
  ResolvedTarget resolved;
  try {
    TOpenedTarget opened = OpenTarget(target, java);
    if (!opened.class_file) {
      StringList lines = NoClassInArchive(ChangeFileExt(ExtractFileName(target), ""), target);
      if (!opened.missing_main_class.empty() && ChoosesModernRuntime(java, arguments.Runtime)) {
        lines.insert(lines.begin(), ManifestClassMissing(opened.missing_main_class, target));
      }
      ShowLines(lines);
      return std::nullopt;
    }
    resolved.class_file = std::move(opened.class_file);
    resolved.found_in_archive = opened.found_in_archive;
    resolved.main_class = resolved.class_file->ThisClassName();
    resolved.file_name = target;
  } catch (const EFOpenError&) {
    resolved.main_class = ClassNameOfMissingFile(target, report);
  } catch (const EUnreadableClassFile& error) {
    const bool named = ChoosesModernRuntime(java, arguments.Runtime);
    ShowLines({kUnexpectedError, named ? error.Path() + ": " + error.Message() : error.Message()});
    return std::nullopt;
  }
  return resolved;
}

// The file whose class needs the runtime: the archive, or the class file.
std::string ClassFileName(const ResolvedTarget& target) {
  std::string file_name = target.file_name;
  if (!target.found_in_archive) ForceExtension(file_name, ".class");
  return file_name;
}

// False when no runtime is installed that can run the class (the user has
// been told).
bool ChooseRuntime(TJavaHost& java, const ResolvedTarget& target, TRuntimePreferences preferences) {
  const int class_version = target.class_file ? target.class_file->MajorVersion() : 0;
  preferences.MinimumRelease = ReleaseForClassVersion(class_version);
  try {
    java.Choose(preferences);
    return true;
  } catch (const EJavaRuntimeTooOld& error) {
    ShowLines({NeedsNewerJava(ClassFileName(target), error.NeededRelease(), class_version,
                              error.InstalledText())});
    return false;
  } catch (const EJavaRuntimeNotFound& error) {
    ShowLines({error.Message()});
    return false;
  }
}

// The launcher's version line and the runtime a launch would use.
int ShowVersion(TJavaHost& java, const TRuntimePreferences& preferences) {
  try {
    java.Choose(preferences);
  } catch (const EJavaRuntimeNotFound& error) {
    ShowLines({kBannerLine1, error.Message()});
    return 1;
  }
  ShowLines({kBannerLine1, RuntimeLine(java)});
  return 0;
}

// Runs main and waits for the program's threads. A class the VM cannot load
// is reported, a class without a static main is tried as an applet, and a
// main that ended by throwing (the VM has printed why) fails the launch.
int RunMainOrApplet(TJavaHost& java, const ShowAppletFunction& show_applet,
                    const ResolvedTarget& target, const StringList& program_args, bool report) {
  try {
    return java.RunProgramToEnd(target.main_class, program_args) ? 0 : 1;
  } catch (const EJavaClassNotFound& error) {
    // The runtimes the original tools knew are reported as they were.
    ReportClassNotLoaded(target.main_class, target.file_name,
                         java.IsModern() ? error.Reason() : std::string());
    return 1;
  } catch (const EJavaMethodNotFound&) {
    return RunAppletOrFail(java, show_applet, target.main_class, report);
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

int Launch(const StringList& command_line, TJavaHost& java, const ShowAppletFunction& show_applet) {
  const LaunchArguments arguments = ParseLaunchArguments(command_line);
  SetPauseOnExit(arguments.Pause);
  if (arguments.ClearCache) {
    const int cleared = ClearSourceCache(arguments.Quiet);
    if (cleared != 0 || arguments.Target.empty()) return cleared;
  }
  if (arguments.Version) return ShowVersion(java, arguments.Runtime);
  if (arguments.Target.empty()) {
    ShowUsage();
    return 0;
  }
  const bool report = HasConsole() && !arguments.Quiet;
  if (report) ShowLines(Banner);

  std::string target = arguments.Target;
  if (LowerCase(ExtractFileExt(target)) == ".java") {
    try {
      return RunSourceFile(target, arguments, java);
    } catch (const EJavaClassNotFound&) {
      target.resize(target.size() - 5);
    }
  }

  std::optional<ResolvedTarget> resolved = ResolveTarget(target, arguments, report, java);
  if (!resolved || !ChooseRuntime(java, *resolved, arguments.Runtime)) return 1;
  java.ProcessVMOptions(arguments.VmOptions);
  std::string root;
  if (resolved->class_file && !resolved->found_in_archive) {
    java.AddClassRoot(resolved->main_class, resolved->file_name, root);
    java.AddArchiveRoot(root);
  }
  if (java.IsMicrosoft()) SetCurrentDir(root);
  if (resolved->class_file && !resolved->class_file->HasMain()) {
    // The applet has run until its VM ended; trying main now would only
    // start it a second time.
    return RunAppletOrFail(java, show_applet, resolved->main_class, report);
  }
  resolved->class_file.reset();
  java.SetExitHook(ExitProgram);
  if (report) ReportLaunch(java, resolved->main_class);
  return RunMainOrApplet(java, show_applet, *resolved, arguments.ProgramArgs, report);
}

int ReportLaunchFailure(const Exception& error) {
  if (dynamic_cast<const EClasspathException*>(&error) != nullptr) {
    ShowLines({error.Message()});
  } else {
    ShowLines({kUnexpectedError, error.Message()});
  }
  return kFailureExitCode;
}

}  // namespace tovik
