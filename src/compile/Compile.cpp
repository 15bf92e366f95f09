#include "compile/Compile.h"

#include "compile/CompileOptions.h"
#include "compile/CompileSources.h"
#include "compile/CompileTexts.h"
#include "compile/SourceSelection.h"
#include "launch/TovikGlobals.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace tovik {

namespace {

// The sources of the file arguments, with those that need compiling queued.
TSourceSelection SelectSources(const CompileArguments& arguments) {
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

int CompileMain(const StringList& command_line, TJavaHost& java,
                JikesMainFunction (*load_engine)()) {
  PrintBanner();
  CompileArguments arguments = ParseCompileOptions(command_line);
  SetPauseOnExit(arguments.Pause);
  if (arguments.FileArguments.empty()) {
    PrintUsage();
    return 1;
  }
  const JikesMainFunction jikes_main = arguments.NoJikes ? nullptr : load_engine();
  TRuntimePreferences preferences = arguments.Runtime;
  preferences.RequireJDK = jikes_main == nullptr;
  java.Choose(preferences);

  TSourceSelection selection = SelectSources(arguments);
  TSortedFileList& queue = selection.Queue();
  if (queue.empty()) {
    // Nothing to do is success; arguments that name no source at all fail.
    if (!selection.SourcesExamined()) return 1;
    WriteLine(kNothingOutOfDate);
    return 0;
  }
  CheckQueuedSources(java, queue);
  if (queue.empty()) {
    WriteLine(kNothingToCompile);
    return 0;
  }
  return CompileSources(arguments, queue, jikes_main, java);
}

int ReportCompileFailure(const Exception& error) {
  SetPauseOnExit(false);
  WriteLine(error.Message());
  return kFailureExitCode;
}

}  // namespace tovik
