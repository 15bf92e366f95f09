#include "compile/Compile.h"

#include "common/exit.h"
#include "common/option_word.h"
#include "compile/build_state.h"
#include "compile/class_tree.h"
#include "compile/compile_options.h"
#include "compile/compile_sources.h"
#include "compile/compile_texts.h"
#include "compile/source_selection.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace tovik {

namespace {

// The sources of the file arguments, with those that need compiling queued.
TSourceSelection SelectSources(const TCompileArguments& arguments, TBuildState& state) {
  TSourceSelection selection(arguments.ForceRecompile, arguments.OutputDirectory, &state);
  for (const auto& argument : arguments.FileArguments) selection.ExpandArgument(argument);
  return selection;
}

// Whether the command line asks for the usage text: -?, --help, -help, or
// -h without the directory that javac's -h takes.
bool AsksForHelp(const StringList& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (!IsHelpOption(arguments[i])) continue;
    if (!SameText(arguments[i], "-h") || i + 1 == arguments.size()) return true;
    ++i;
  }
  return false;
}

// The directories javac writes to, made before it sees them, as javac makes
// them: the class path would otherwise hold an output directory that is not
// there yet, which -Xlint:path with -Werror turns into an error.
void MakeOutputDirectories(const TCompileArguments& arguments) {
  const StringList& options = arguments.CompilerOptions;
  for (std::size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == "-d" || options[i] == "-s" || options[i] == "-h") {
      ForceDirectories(options[i + 1]);
    }
  }
}

}  // namespace

void PrintBanner() { WriteLines(kCompileBanner); }

void PrintUsage() {
  StringList lines = CompileUsage(ChangeFileExt(ExtractFileName(ProgramPath()), ""));
  const std::string last = lines.back();
  lines.pop_back();
  WriteLines(lines);
  Write(last);
}

TExitStatus CompileMain(const StringList& command_line, TJavaHost& java,
                        JikesMainFunction (*load_engine)(), JavacCompileFunction javac) {
  PrintBanner();
  StringList missing_files;
  const StringList expanded = ExpandArgumentFiles(command_line, missing_files);
  for (const auto& name : missing_files) WriteLine(FileNotFound(name));
  TCompileArguments arguments = ParseCompileOptions(expanded);
  SetPauseOnVMExit(arguments.Pause);
  const auto ended = [&](int code) { return TExitStatus{.code = code, .pause = arguments.Pause}; };
  if (AsksForHelp(expanded)) {
    PrintUsage();
    return ended(0);
  }
  if (arguments.FileArguments.empty()) {
    PrintUsage();
    return ended(1);
  }
  const JikesMainFunction jikes_main = arguments.NoJikes ? nullptr : load_engine();
  TRuntimePreferences preferences = arguments.Runtime;
  preferences.RequireJDK = jikes_main == nullptr;
  java.Choose(preferences);

  TBuildState state(arguments.OutputDirectory);
  TSourceSelection selection = SelectSources(arguments, state);
  // A file argument that names nothing fails the run, after the others.
  const bool missing =
      !missing_files.empty() || !selection.Missing().empty() || selection.Unmatched();
  const auto status = [&](TExitStatus compiled) {
    if (compiled.code == 0 && missing) compiled.code = 1;
    return compiled;
  };
  const StringList deleted = state.DeletedSources();
  TSortedFileList& queue = selection.Queue();
  if (queue.empty() && deleted.empty()) {
    if (selection.SourcesExamined()) {
      WriteLine(kNothingOutOfDate);
      return status(ended(0));
    }
    // Arguments that name no source at all fail; a tree without one has
    // nothing to do.
    if (missing) return ended(1);
    WriteLine(kNoSources);
    return ended(0);
  }
  MakeOutputDirectories(arguments);
  // The classes compiled before are there, not beside their sources: a
  // class that a source declares beside its public one is found nowhere else.
  if (!arguments.OutputDirectory.empty()) java.AddClassPath(arguments.OutputDirectory);
  TClassTree classes([&selection] { return selection.Examined(); }, arguments.OutputDirectory);
  const TSortedFileList users = RemoveDeletedSources(deleted, classes, state);
  queue.insert(users.begin(), users.end());
  CheckQueuedSources(java, queue);
  if (queue.empty()) {
    if (!state.RecordSuccess({}, deleted, classes)) WriteErrorLine(kRecordNotWritten);
    WriteLine(deleted.empty() ? kNothingToCompile : kNothingOutOfDate);
    return status(ended(0));
  }
  return status(CompileSources(arguments, queue, deleted, classes, state,
                               TCompilers{.Jikes = jikes_main, .Javac = javac}, java));
}

TExitStatus ReportCompileFailure(const Exception& error) {
  WriteLine(error.Message());
  return {.code = kFailureExitCode};
}

}  // namespace tovik
