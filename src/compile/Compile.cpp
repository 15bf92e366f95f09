#include "compile/Compile.h"

#include "common/exit.h"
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
TSourceSelection SelectSources(const TCompileArguments& arguments) {
  TSourceSelection selection(arguments.ForceRecompile, arguments.OutputDirectory);
  for (const auto& argument : arguments.FileArguments) selection.ExpandArgument(argument);
  return selection;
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
  if (arguments.FileArguments.empty()) {
    PrintUsage();
    return ended(1);
  }
  const JikesMainFunction jikes_main = arguments.NoJikes ? nullptr : load_engine();
  TRuntimePreferences preferences = arguments.Runtime;
  preferences.RequireJDK = jikes_main == nullptr;
  java.Choose(preferences);

  TSourceSelection selection = SelectSources(arguments);
  // A file argument that names nothing fails the run, after the others.
  const auto status = [&](TExitStatus compiled) {
    const bool missing = !missing_files.empty() || !selection.Missing().empty();
    if (compiled.code == 0 && missing) compiled.code = 1;
    return compiled;
  };
  TSortedFileList& queue = selection.Queue();
  if (queue.empty()) {
    // Nothing to do is success; arguments that name no source at all fail.
    if (!selection.SourcesExamined()) return ended(1);
    WriteLine(kNothingOutOfDate);
    return status(ended(0));
  }
  // The classes compiled before are there, not beside their sources: a
  // class that a source declares beside its public one is found nowhere else.
  if (!arguments.OutputDirectory.empty()) java.AddClassPath(arguments.OutputDirectory);
  CheckQueuedSources(java, queue);
  if (queue.empty()) {
    WriteLine(kNothingToCompile);
    return status(ended(0));
  }
  return status(CompileSources(
      arguments, queue, [&selection] { return selection.Examined(); },
      TCompilers{.Jikes = jikes_main, .Javac = javac}, java));
}

TExitStatus ReportCompileFailure(const Exception& error) {
  WriteLine(error.Message());
  return {.code = kFailureExitCode};
}

}  // namespace tovik
