/*
 * Launches a JPython or Jython interpreter through a TJavaHost. It parses the command line into
 * interpreter options, a script with its arguments, class path entries and VM options. It finds
 * the installation's home and archive from JPYTHON_HOME, or by searching root directories, the
 * launcher on the PATH and known archive locations. It then configures the host (runtime, VM
 * options, python.home and install.root, class path, exit hook, startup archive) and tries the
 * interpreter's main classes oldest first. A directory counts as an installation when an archive
 * sits in it or when its bin launcher resolves to or names one.
 */
#include "jpython/JPython.h"

#include <algorithm>

#include "common/exit.h"
#include "common/option_word.h"
#include "common/startup_archive.h"
#include "jni/java_env.h"
#include "jpython/jpython_texts.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "runtime/vm_options.h"

namespace tovik {

namespace {

// The names are checked in this order; the first one is also the fallback name when neither file
// exists.
constexpr const char* kArchives[] = {"jpython.jar", "jython.jar"};
// Each mask is appended directly to a search root, and only directories that match can become a
// home.
constexpr const char* kHomeMasks[] = {"jpython*", "jython*"};
// The interpreter's main classes, oldest first. JPython took the words
// after "-c" as one command, each with the blank before it; Jython takes the
// first word as the command and the words after it as sys.argv[1:].
struct TMainClass {
  const char* name;
  bool command_then_arguments;
};
// RunInterpreter tries these in order. Only a missing last class is raised as an error.
constexpr TMainClass kMainClasses[] = {{"org.python.util.jpython", false},
                                       {"org.python.core.jpython", false},
                                       {"org.python.util.jython", true}};

// The launcher is looked for both under a home's bin directory and on the PATH.
constexpr char kLauncherName[] = "jython";
// What is read of a launcher to find the archive it starts: a script is
// short, and a program that is not one has no archive's path near its start.
constexpr std::size_t kLauncherTextLimit = 64 * 1024;

// The archive in dir, or empty.
std::string ArchiveIn(const std::string& dir) {
  // The first name that exists wins, so a directory holding both archives yields jpython.jar.
  for (const char* archive : kArchives) {
    const std::string path = JoinPath(dir, {archive});
    if (FileExists(path)) return path;
  }
  return {};
}

// The path with its links followed; the path itself when that fails.
std::string Resolved(const std::string& path) {
  const std::string resolved = CanonicalPath(path);
  return resolved.empty() ? path : resolved;
}

// These are the characters that can bound a path inside launcher text: blanks, quotes and the
// separators of shell assignments, lists and expressions.
bool EndsPath(char c) {
  return std::string_view(" \t\r\n\"'=:;(){}[]<>`|&,").find(c) != std::string_view::npos;
}

// The absolute paths ending in ".jar" that the text names and that exist,
// the interpreter's own (named jython* or jpython*) first.
std::string ArchiveNamedIn(const std::string& text) {
  StringList found;
  // Each ".jar" must be followed by the end of the text or a delimiter, so "x.jarfile" is skipped.
  // The path then extends back to the previous delimiter. Example: in
  // CP="/opt/jython/jython.jar:$CP" the match ends before ':' and starts after '"', giving
  // /opt/jython/jython.jar.
  for (auto at = text.find(".jar"); at != std::string::npos; at = text.find(".jar", at + 1)) {
    const std::size_t end = at + 4;
    if (end < text.size() && !EndsPath(text[end])) continue;
    std::size_t start = at;
    while (start > 0 && !EndsPath(text[start - 1])) --start;
    const std::string path = text.substr(start, end - start);
    // Only paths that begin with PathDelimiter() and exist are kept; relative names are skipped.
    if (!path.starts_with(PathDelimiter()) || !FileExists(path)) continue;
    const std::string name = LowerCase(ExtractFileName(path));
    // The interpreter's own archive returns at once; any other existing jar is only kept as a
    // fallback, and the first one found is used.
    if (name.starts_with("jython") || name.starts_with("jpython")) return path;
    found.push_back(path);
  }
  return found.empty() ? std::string() : found.front();
}

std::string LauncherText(const std::string& path) {
  try {
    TFileStream stream(path);
    // At most kLauncherTextLimit bytes are read in one Read call, and the string shrinks to the
    // count that Read returned.
    std::string text(kLauncherTextLimit, '\0');
    text.resize(stream.Read(text.data(), text.size()));
    return text;
  } catch (const Exception&) {
    return {};
  }
}

// The script as the interpreter gets it ("hello" becomes "hello.py" when
// only that exists), or empty when neither exists.
std::string ResolveScript(const std::string& script) {
  if (FileExists(script)) return script;
  if (FileExists(script + ".py")) return script + ".py";
  return {};
}

// Example: for a JPython class, {"-c","print","1"} becomes {"-c"," print 1"}, each word joined
// with a blank before it. Jython classes, and arguments without -c, pass through unchanged.
StringList ArgumentsFor(const TMainClass& main_class, StringList args) {
  const auto command = std::find(args.begin(), args.end(), "-c");
  if (main_class.command_then_arguments || command == args.end()) return args;
  std::string joined;
  for (auto word = command + 1; word != args.end(); ++word) joined += " " + *word;
  args.erase(command + 1, args.end());
  args.push_back(joined);
  return args;
}

// The exit code: 1 when the interpreter's main ended by throwing.
int RunInterpreter(TJavaHost& java, const StringList& args) {
  // RunProgramToEnd returning true gives 0. EJavaClassNotFound moves on to the next class, except
  // on the last, where it is rethrown. Any other exception propagates at once.
  for (const TMainClass& main_class : kMainClasses) {
    try {
      return java.RunProgramToEnd(main_class.name, ArgumentsFor(main_class, args)) ? 0 : 1;
    } catch (const EJavaClassNotFound&) {
      if (&main_class == &kMainClasses[std::size(kMainClasses) - 1]) throw;
    }
  }
  return 1;
}

}  // namespace

TJPythonArguments ParseJPythonArguments(const StringList& arguments) {
  TJPythonArguments parsed;
  // Help is recognized only as the first word after the program name.
  parsed.ShowUsage = arguments.size() > 1 && IsHelpOption(arguments[1]);
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    const std::string option = LowerCase(argument);
    // Once a script is named, every later word goes to the script, options included.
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
      // The command and what follows it: the interpreter's main class
      // decides how they are passed (ArgumentsFor).
      parsed.JPythonOptions.push_back("-c");
      parsed.JPythonOptions.insert(parsed.JPythonOptions.end(),
                                   arguments.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                                   arguments.end());
      parsed.Command = true;
      // Every word after -c has been taken, so parsing stops here and Script stays empty.
      break;
    } else if ((option == "-cp" || option == "-classpath") && index + 1 < arguments.size()) {
      // The next word is taken as a class path entry. -cp, -classpath or -c as the last word has
      // no value and falls through to VmOptions.
      parsed.ClassPath.push_back(arguments[++index]);
    } else {
      // The VM's option parser matches the words without regard to case;
      // what an option carries ("-DName=Value") keeps the user's case.
      parsed.VmOptions.push_back(argument);
    }
  }
  return parsed;
}

void ShowJPythonBanner() { WriteLines(kJPythonBanner); }

void ShowJPythonUsage(const std::string& program_path) {
  ShowJPythonBanner();
  // The usage text names the program without its directory or extension.
  WriteLines(JPythonUsage(ChangeFileExt(ExtractFileName(program_path), "")));
}

std::optional<TJPythonInstallation> JPythonProgramArchive(const std::string& program) {
  // Links are followed first, so a linked launcher is judged where it really lives.
  const std::string resolved = Resolved(program);
  if (!FileExists(resolved)) return std::nullopt;
  // A .jar program is its own archive, and its directory is the home.
  if (LowerCase(ExtractFileExt(resolved)) == ".jar") {
    return TJPythonInstallation{ExtractFileDir(resolved), resolved};
  }
  const std::string bin = ExtractFileDir(resolved);
  // Example: /opt/jython/bin/jython gives the home /opt/jython; a launcher that is not in a bin
  // directory makes its own directory the home.
  const std::string home = SameFileName(ExtractFileName(bin), "bin") ? ExtractFileDir(bin) : bin;
  std::string archive = ArchiveIn(home);
  // When no archive sits in the home, the launcher's text is searched for a jar it names.
  if (archive.empty()) archive = ArchiveNamedIn(LauncherText(resolved));
  if (archive.empty()) return std::nullopt;
  return TJPythonInstallation{home, archive};
}

bool IsJPythonInstallation(const std::string& dir) {
  return !ArchiveIn(dir).empty() ||
         JPythonProgramArchive(JoinPath(dir, {"bin", kLauncherName})).has_value();
}

std::string JPythonArchive(const std::string& home) {
  std::string archive = ArchiveIn(home);
  if (!archive.empty()) return archive;
  if (const auto launched = JPythonProgramArchive(JoinPath(home, {"bin", kLauncherName}))) {
    return launched->Archive;
  }
  // With neither an archive nor a launcher, the default archive name under home is returned even
  // though no such file exists.
  return JoinPath(home, {kArchives[0]});
}

TJPythonSearch DefaultJPythonSearch() {
  TJPythonSearch search;
  // POSIX roots end in '/' because the masks are appended to them directly. POSIX also searches
  // the PATH and one fixed archive location.
  if constexpr (kNativeStyle == TPathStyle::kPosix) {
    search.Roots = {"/", "/opt/", "/usr/local/", "/usr/share/"};
    search.ProgramOnPath = true;
    search.Archives = {{"/usr/share/jython", "/usr/share/java/jython.jar"}};
  } else {
    for (const auto& drive : Drives()) {
      // The uppercased first letter is compared as a string, so drives A and B are left out.
      if (UpperCase(drive.substr(0, 1)) >= "C") search.Roots.push_back(drive);
    }
  }
  return search;
}

std::optional<TJPythonInstallation> FindJPythonInstallation(const TJPythonSearch& search) {
  // The search order is each root with each mask, then the PATH, then the fixed archives; the
  // first match ends the search.
  for (const auto& root : search.Roots) {
    for (const char* mask : kHomeMasks) {
      for (const auto& entry : FindEntries(root + mask)) {
        const std::string home = root + entry.name;
        // FindEntries' order decides which of several matching homes wins.
        if (entry.directory && IsJPythonInstallation(home)) {
          return TJPythonInstallation{home, JPythonArchive(home)};
        }
      }
    }
  }
  if (search.ProgramOnPath) {
    const std::string program = FindProgramOnPath(kLauncherName);
    if (!program.empty()) {
      if (auto found = JPythonProgramArchive(program)) return found;
    }
  }
  for (const auto& [home, archive] : search.Archives) {
    if (FileExists(archive)) {
      // The listed home is used only when it exists; otherwise the archive's directory becomes the
      // home.
      return TJPythonInstallation{DirectoryExists(home) ? home : ExtractFileDir(archive), archive};
    }
  }
  return std::nullopt;
}

StringList DescribeJPythonSearch(const TJPythonSearch& search) {
  StringList lines;
  if (!search.Roots.empty()) {
    lines.push_back(kLookedInRoots);
    for (const auto& root : search.Roots) {
      // The lines spell out the same root-plus-mask patterns that FindJPythonInstallation
      // searches.
      lines.push_back("  " + root + kHomeMasks[0] + ", " + root + kHomeMasks[1]);
    }
  }
  if (search.ProgramOnPath) {
    lines.push_back(LookedOnPath(kLauncherName, FindProgramOnPath(kLauncherName)));
  }
  for (const auto& installation : search.Archives) {
    lines.push_back(LookedForArchive(installation.Archive));
  }
  return lines;
}

void FindJPythonHome(std::string& dir) {
  // dir is left unchanged when nothing is found.
  if (const auto found = FindJPythonInstallation(DefaultJPythonSearch())) dir = found->Home;
}

void FindJPythonHome(std::string& dir, const StringList& roots) {
  TJPythonSearch search;
  search.Roots = roots;
  if (const auto found = FindJPythonInstallation(search)) dir = found->Home;
}

TWordRole JPythonWordRole(const std::string& word) {
  // Classifies words the way ParseJPythonArguments treats them: an empty word is skipped as an
  // option, a word without '-' is the script, -c precedes the command, and -cp or -classpath takes
  // a value.
  if (word.empty()) return TWordRole::kOption;
  if (word[0] != '-') return TWordRole::kTarget;
  const std::string option = LowerCase(word);
  if (option == "-c") return TWordRole::kTargetFollows;
  if (option == "-cp" || option == "-classpath") return TWordRole::kOptionWithValue;
  return TWordRole::kOption;
}

int RunJPython(const StringList& command_line, TJavaHost& java, const TJPythonSearch& search) {
  const TJPythonArguments arguments =
      ParseJPythonArguments(ExpandArgumentFiles(command_line, JPythonWordRole));
  if (arguments.ShowUsage) {
    ShowJPythonUsage(command_line.at(0));
    return 0;
  }
  // When JPYTHON_HOME is set, no search runs, and JPythonArchive picks the archive under it.
  std::string home = GetEnv("JPYTHON_HOME");
  StringList interpreter_args = arguments.JPythonOptions;
  std::string script_dir;
  if (!arguments.Script.empty()) {
    // A missing script returns 1 before anything is done with Java.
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
  // The banner is shown unless -q was given or a command runs.
  if (!arguments.Quiet && !arguments.Command) ShowJPythonBanner();

  // The runtime is chosen first so that IsModern answers for it. kShortRunVMOption is processed
  // before the user's VM options.
  java.Choose(arguments.Runtime);
  if (java.IsModern()) java.ProcessVMOptions({kShortRunVMOption});
  java.ProcessVMOptions(arguments.VmOptions);
  java.AddClassPathLists(arguments.ClassPath);
  std::string archive;
  if (home.empty()) {
    const auto found = FindJPythonInstallation(search);
    if (!found) {
      WriteLines(NoJPythonHome(DescribeJPythonSearch(search)));
      return 1;
    }
    home = found->Home;
    archive = found->Archive;
  } else {
    archive = JPythonArchive(home);
  }
  // Both properties carry the same home.
  java.VMOptions().AddProperty("python.home=" + home);
  java.VMOptions().AddProperty("install.root=" + home);
  // The script's directory goes on the class path before the interpreter's archive.
  if (!script_dir.empty()) java.AddClassPath(script_dir);
  java.AddClassPath(archive);
  java.SetExitHook(ExitProgram);
  // The archive is the interpreter's, whichever of its main classes runs.
  PrepareStartupArchive(java, kMainClasses[std::size(kMainClasses) - 1].name);
  // When none of the main classes is found, EJavaClassNotFound propagates from here.
  return RunInterpreter(java, interpreter_args);
}

int ReportJPythonFailure(const Exception& error) {
  // Only the error's message is written, with no exception type.
  WriteLine(error.Message());
  return kFailureExitCode;
}

}  // namespace tovik
