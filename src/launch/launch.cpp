#include "launch/launch.h"

#include <algorithm>
#include <optional>

#include "common/exit.h"
#include "common/messages.h"
#include "common/option_word.h"
#include "common/startup_archive.h"
#include "jni/JUtils.h"
#include "jni/java_env.h"
#include "launch/class_lookup.h"
#include "launch/java_options_variable.h"
#include "launch/launch_texts.h"
#include "launch/report.h"
#include "launch/source_file.h"
#include "launch/target.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/class_path.h"
#include "runtime/release_file.h"
#include "runtime/vm_options.h"

namespace tovik {

namespace {

// An option word as its '-' form: /Q and -q are one option.
std::string OptionKey(const std::string& option) {
  std::string key = LowerCase(option);
  key.front() = '-';
  return key;
}

bool IsClassPathOption(const std::string& key) { return key == "-classpath" || key == "-cp"; }

constexpr char kSourceOption[] = "--source";

// Takes --source N or --source=N; false when the number is missing.
bool ApplySourceOption(const StringList& arguments, std::size_t& index, TLaunchArguments& parsed) {
  const std::string& argument = arguments[index];
  const auto equals = argument.find('=');
  std::string release;
  if (equals != std::string::npos) {
    release = argument.substr(equals + 1);
  } else if (index + 1 < arguments.size()) {
    release = arguments[++index];
  }
  if (release.empty()) {
    parsed.Refusal = SourceReleaseMissing(argument);
    return false;
  }
  parsed.SourceRelease = release;
  return true;
}

// Applies one option word to the arguments; returns false when the option
// needs a value that is not there, which ends parsing.
bool ApplyOption(const StringList& arguments, std::size_t& index, TLaunchArguments& parsed) {
  const std::string& argument = arguments[index];
  const std::string key = OptionKey(argument);
  if (ApplyRuntimeVersionFlag(key, parsed.Runtime)) return true;
  if (key == "-m") {
    // With both preferences set the runtime layer tries Java 1.1 first.
    parsed.Runtime.PreferMicrosoft = true;
    parsed.Runtime.PreferJava11 = true;
  } else if (IsHelpOption(key)) {
    parsed.Help = true;
  } else if (key == "-version" || key == "--version") {
    parsed.Version = true;
  } else if (key == "-q" || key == "-quiet") {
    parsed.Quiet = true;
  } else if (key == "-p" || key == "-pause") {
    parsed.Pause = true;
  } else if (key == "--clear-cache") {
    parsed.ClearCache = true;
  } else if (key == "--no-archive") {
    parsed.NoArchive = true;
  } else if (key == kSourceOption || key.starts_with(std::string(kSourceOption) + "=")) {
    return ApplySourceOption(arguments, index, parsed);
  } else if (key == "-classic") {
    parsed.Runtime.UseClassicVM = true;
  } else if (key == "-hotspot") {
    parsed.Runtime.UseClassicVM = false;
  } else if (IsClassPathOption(key)) {
    if (++index == arguments.size()) return false;
    parsed.ClassPath.push_back(arguments[index]);
  } else if (argument == "-jar") {
    if (++index == arguments.size()) return false;
    parsed.Target = arguments[index];
    parsed.JarTarget = true;
  } else if (RuntimeOptionTakesValue(argument)) {
    if (++index == arguments.size()) return false;
    parsed.VmOptions.push_back(argument + "=" + arguments[index]);
  } else {
    parsed.VmOptions.push_back(argument);
  }
  return true;
}

// The class to run, and what the target's file told about it.
struct TResolvedTarget {
  std::unique_ptr<TClassFile> class_file;  // none when no file could be opened
  std::string main_class;
  std::string file_name;    // the target as typed when a file was read
  std::string source_file;  // where the class came from: the archive, or the class file
  bool found_in_archive = false;
  bool launcher_headers = false;  // the archive's manifest asks java -jar for more
};

// The class a target names when no file of that name can be opened: an
// archive name as it stands, else the name without ".class". The console is
// told which file was missing.
std::string ClassNameOfMissingFile(const std::string& target, const std::string& file,
                                   TTargetKind kind, bool report) {
  const bool archive = kind == TTargetKind::kArchive || kind == TTargetKind::kArchiveName;
  const std::string class_name = archive ? target : file.substr(0, file.size() - 6);
  if (report) ShowLines(MissingFileNote(archive ? target : file, class_name));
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

// None for an archive without a usable class, for a class file that cannot
// be read and for a target that is no regular file (the user has been told).
std::optional<TResolvedTarget> ResolveTarget(const std::string& target, TTargetKind kind,
                                             const TLaunchArguments& arguments, bool report,
                                             TJavaHost& java) {
  TResolvedTarget resolved;
  const std::string file = kind == TTargetKind::kArchive ? target : WithExtension(target, ".class");
  try {
    TOpenedTarget opened = OpenTarget(file, kind);
    if (!opened.class_file) {
      StringList lines = NoClassInArchive(ChangeFileExt(ExtractFileName(target), ""), target);
      if (!opened.missing_main_class.empty() && ChoosesModernRuntime(java, arguments.Runtime)) {
        lines.insert(lines.begin(), ManifestClassMissing(opened.missing_main_class, target));
      }
      ShowLines(lines);
      return std::nullopt;
    }
    resolved.class_file = std::move(opened.class_file);
    resolved.found_in_archive = kind == TTargetKind::kArchive;
    resolved.launcher_headers = opened.launcher_headers;
    resolved.main_class = resolved.class_file->ThisClassName();
    resolved.file_name = target;
    resolved.source_file = file;
  } catch (const ENotRegularFile& error) {
    ShowLines({error.Message()});
    return std::nullopt;
  } catch (const EFOpenError&) {
    // An archive that is not there is a class by name on the original
    // runtimes; today's java says it is missing.
    if (kind == TTargetKind::kArchive && ChoosesModernRuntime(java, arguments.Runtime)) {
      ShowLines({MissingArchive(target)});
      return std::nullopt;
    }
    resolved.main_class = ClassNameOfMissingFile(target, file, kind, report);
  } catch (const EUnreadableClassFile& error) {
    const bool named = ChoosesModernRuntime(java, arguments.Runtime);
    ShowLines({kUnexpectedError, named ? error.Path() + ": " + error.Message() : error.Message()});
    return std::nullopt;
  }
  return resolved;
}

// The class file a class by name loads from: looked for along the class
// path the launch builds, but for the runtime's own classes. None when not
// there (the runtime may hold it).
std::optional<TFoundClass> FindClassByName(const TResolvedTarget& target,
                                           const TLaunchArguments& arguments) {
  TClassPath path = DefaultClassPath("", "");
  for (const auto& list : arguments.ClassPath) path.AddList(list);
  const StringList& entries = path.Entries();
  return FindClassOnPath(SlashesToDots(target.main_class),
                         StringList(entries.rbegin(), entries.rend()));
}

// Chooses the runtime that can run the class, by its class file's version;
// false when none is installed (the user has been told).
bool ChooseRuntime(TJavaHost& java, const TResolvedTarget& target,
                   const TLaunchArguments& arguments) {
  int class_version = 0;
  std::string class_location = target.source_file;
  if (target.class_file) {
    class_version = target.class_file->MajorVersion();
  } else if (const auto found = FindClassByName(target, arguments)) {
    class_version = found->major_version;
    class_location = found->location;
  }
  TRuntimePreferences preferences = arguments.Runtime;
  preferences.MinimumRelease = ReleaseForClassVersion(class_version);
  try {
    java.Choose(preferences);
    return true;
  } catch (const EJavaRuntimeTooOld& error) {
    ShowLines({NeedsNewerJava(class_location, error.NeededRelease(), class_version,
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
  ShowOutputLines({kBannerLine1, RuntimeLine(java)});
  return 0;
}

// Runs main and waits for the program's threads. A class the VM cannot load
// is reported, a class without a static main is tried as an applet, and a
// main that ended by throwing (the VM has printed why) fails the launch.
int RunMainOrApplet(TJavaHost& java, const ShowAppletFunction& show_applet,
                    const TResolvedTarget& target, const StringList& program_args, bool report) {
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

// Puts the class file's package root first on the class path, the archives
// beside it next: a class of the same name elsewhere never runs in its
// place. A class in the default package runs in its own directory, which
// becomes the current directory. Returns the root, empty for the default
// package.
std::string AddClassFileRoots(TJavaHost& java, const TResolvedTarget& target) {
  std::string root;
  java.AddClassRoot(target.main_class, target.file_name, root);
  const std::string dir = ExtractFileDir(ExpandFileName(target.file_name));
  if (root.empty()) SetCurrentDir(dir);
  java.AddArchiveRoot(root.empty() ? IncludeTrailingDelimiter(dir) : root);
  return root;
}

// A file target's own classes come first on the class path, ahead of the
// class path options and the current directory.
std::string AddTargetRoots(TJavaHost& java, const TResolvedTarget& target) {
  if (target.found_in_archive) {
    java.AddArchiveRoot(target.file_name);
    return {};
  }
  return target.class_file ? AddClassFileRoots(java, target) : std::string();
}

// What java tells a runtime of today it runs, so that jps, jcmd and the
// like name the program: the main class, or the archive, then the
// program's arguments.
void NameTheCommand(TJavaHost& java, const TResolvedTarget& target,
                    const StringList& program_args) {
  StringList command = {target.found_in_archive ? target.file_name
                                                : SlashesToDots(target.main_class)};
  command.insert(command.end(), program_args.begin(), program_args.end());
  java.VMOptions().AddProperty("sun.java.command=" + Join(command, " "));
  java.VMOptions().AddProperty("sun.java.launcher=SUN_STANDARD");
}

// The launch of a class file, an archive or a class by name; a source file
// whose class loader class is missing comes here for the class of its name
// on the runtime it has chosen.
int LaunchClass(const std::string& target, TTargetKind kind, const TLaunchArguments& arguments,
                TJavaHost& java, const ShowAppletFunction& show_applet, bool runtime_chosen,
                bool report) {
  std::optional<TResolvedTarget> resolved = ResolveTarget(target, kind, arguments, report, java);
  if (!resolved) return 1;
  if (!runtime_chosen) {
    if (!ChooseRuntime(java, *resolved, arguments)) return 1;
    ApplyVMArguments(java, arguments);
  }
  const std::string root = AddTargetRoots(java, *resolved);
  if (java.IsMicrosoft()) SetCurrentDir(root);
  // A runtime of today may launch a main that is no public static one
  // (Java 25's); it says so itself when it cannot.
  const bool other_main =
      java.IsModern() && resolved->class_file && resolved->class_file->DeclaresAnyMain();
  if (resolved->class_file && !resolved->class_file->HasMain() && !other_main) {
    // The applet has run until its VM ended; trying main now would only
    // start it a second time.
    return RunAppletOrFail(java, show_applet, resolved->main_class, report);
  }
  resolved->class_file.reset();
  if (java.IsModern()) NameTheCommand(java, *resolved, arguments.ProgramArgs);
  java.SetExitHook(ExitProgram);
  const TArchivePlan archive =
      arguments.NoArchive ? TArchivePlan{} : PrepareStartupArchive(java, resolved->main_class);
  if (report) ReportLaunch(java, resolved->main_class, archive);
  // On a runtime of today an archive's manifest may ask more of the VM, as
  // java -jar applies it.
  if (resolved->launcher_headers && java.IsModern() && !java.TakeJarAsJavaDoes(target)) return 1;
  return RunMainOrApplet(java, show_applet, *resolved, arguments.ProgramArgs, report);
}

int LaunchTarget(const TLaunchArguments& arguments, TJavaHost& java,
                 const ShowAppletFunction& show_applet, bool report) {
  const bool source_option = !arguments.SourceRelease.empty();
  const TTargetKind kind = arguments.JarTarget ? TTargetKind::kArchive
                           : source_option     ? TTargetKind::kSource
                                               : TargetKindOf(arguments.Target);
  if (DirectoryExists(arguments.Target)) {
    ShowLines({TargetIsADirectory(arguments.Target)});
    return 1;
  }
  if (kind == TTargetKind::kSource && !FileExists(arguments.Target)) {
    ShowLines(
        {source_option ? MissingSourceFile(arguments.Target) : MissingSource(arguments.Target)});
    return 1;
  }
  if (kind != TTargetKind::kSource) {
    return LaunchClass(arguments.Target, kind, arguments, java, show_applet, false, report);
  }
  try {
    return RunSourceFile(arguments.Target, arguments, java, report);
  } catch (const EJavaClassNotFound&) {
    const std::string class_target = ChangeFileExt(arguments.Target, "");
    return LaunchClass(class_target, TargetKindOf(class_target), arguments, java, show_applet, true,
                       report);
  }
}

}  // namespace

TLaunchArguments ParseLaunchArguments(const StringList& arguments) {
  TLaunchArguments parsed;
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
  if (parsed.JarTarget && !parsed.SourceRelease.empty() && parsed.Refusal.empty()) {
    parsed.Refusal = JarWithSource();
  }
  return parsed;
}

void ShowUsage(bool asked) {
  if (asked) {
    ShowOutputLines(Usage, TDialogStyle::kFixedWidth);
  } else {
    ShowLines(Usage, TDialogStyle::kFixedWidth);
  }
}

TWordRole LaunchWordRole(const std::string& word) {
  if (word.empty()) return TWordRole::kOption;
  if (!IsOptionWord(word)) return TWordRole::kTarget;
  if (word == "-jar") return TWordRole::kTargetFollows;
  const std::string key = OptionKey(word);
  const bool takes_value =
      IsClassPathOption(key) || key == kSourceOption || RuntimeOptionTakesValue(word);
  return takes_value ? TWordRole::kOptionWithValue : TWordRole::kOption;
}

void ApplyVMArguments(TJavaHost& java, const TLaunchArguments& arguments) {
  if (java.IsModern()) {
    const TLaunchArguments variable = ReadJavaOptionsVariable();
    java.ProcessVMOptions(variable.VmOptions);
    java.AddClassPathLists(variable.ClassPath);
  }
  java.ProcessVMOptions(arguments.VmOptions);
  java.AddClassPathLists(arguments.ClassPath);
}

TExitStatus Launch(const StringList& command_line, TJavaHost& java,
                   const ShowAppletFunction& show_applet) {
  const TLaunchArguments arguments =
      ParseLaunchArguments(ExpandArgumentFiles(command_line, LaunchWordRole));
  SetPauseOnVMExit(arguments.Pause);
  const auto status = [&](int code) { return TExitStatus{.code = code, .pause = arguments.Pause}; };
  if (!arguments.Refusal.empty()) {
    ShowLines({arguments.Refusal});
    return status(kFailureExitCode);
  }
  if (arguments.ClearCache) {
    const int sources_cleared = ClearSourceCache(arguments.Quiet);
    const int cleared = std::max(sources_cleared, ClearStartupArchives(arguments.Quiet));
    if (cleared != 0 || arguments.Target.empty()) return status(cleared);
  }
  if (arguments.Version) return status(ShowVersion(java, arguments.Runtime));
  if (arguments.Target.empty() || arguments.Help) {
    ShowUsage(arguments.Help);
    return status(0);
  }
  const bool report = HasConsole() && !arguments.Quiet;
  if (report) ShowLines(Banner);
  return status(LaunchTarget(arguments, java, show_applet, report));
}

TExitStatus ReportLaunchFailure(const Exception& error) {
  if (dynamic_cast<const EClasspathException*>(&error) != nullptr ||
      dynamic_cast<const ENotRegularFile*>(&error) != nullptr ||
      dynamic_cast<const EArgumentFile*>(&error) != nullptr ||
      dynamic_cast<const ELaunchArguments*>(&error) != nullptr) {
    ShowLines({error.Message()});
  } else {
    ShowLines({kUnexpectedError, error.Message()});
  }
  return {.code = kFailureExitCode};
}

}  // namespace tovik
