#include "compile/Compile.h"

#include "compile/CompileOptions.h"
#include "compile/CompileSources.h"
#include "compile/JikesEngine.h"
#include "compile/SourceSelection.h"
#include "launch/TovikGlobals.h"
#include "platform/console.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "runtime/JavaRuntime.h"

namespace tovik {

namespace {

void ApplyRuntimeWishes(const CompileArguments& arguments) {
  SetPauseOnExit(arguments.Pause);
  TJavaRuntime::SetPreferJava11(arguments.PreferJava11);
  TJavaRuntime::SetExtraClassPath(arguments.ExtraClassPath);
}

// The queue of the sources that need compiling; ends the run when there are
// none. Nothing to do is success; arguments that name no source at all fail.
TSortedFileList SelectSources(const CompileArguments& arguments) {
  TSourceSelection selection(arguments.ForceRecompile, arguments.OutputDirectory);
  for (const auto& argument : arguments.FileArguments) selection.ExpandArgument(argument);
  if (selection.Queue().empty()) {
    if (!selection.SourcesExamined()) ExitProgram(1);
    WriteLine("No files are out of date. (Use -f option to force recompile.)");
    ExitProgram(0);
  }
  return std::move(selection.Queue());
}

}  // namespace

void PrintBanner() {
  WriteLine("TovikC Java compilation utility, version 0.53");
  WriteLine("Copyright (c) 1998-2001 the Tovik developers, all rights reserved");
  WriteLine("Suggestions and feedback are welcome at tovik@quendle.com");
  WriteLine("");
}

void PrintUsage() {
  const std::string name = ChangeFileExt(ExtractFileName(ProgramPath()), "");
  const StringList lines = {
      "",
      "  Usage: " + name + " [-options] arguments",
      "      Options*:",
      "         -v:     Extra verbosity",
      "         -f:     Force recompile (no file age check)",
      "         -p:     Pause before exiting",
      "         -1:     compile against java 1.1 if available (1.2 is default)",
      "         -nojikes : Do not look for the jikes compiler. Use javac.",
      "   *All regular javac options may be used.",
      "   *Jikes-specific options such as +E etcetera are available when using jikes.",
      "",
      "The arguments may specify source files OR directories.",
      "Indicating a directory implies a recursive recompile down the hierarchy.",
      "By default, TovikC will only compile source files that are newer",
      "than their corresponding .class files.",
      "",
      "The most typical usage might be the line:  " + name + " .",
      "",
  };
  for (const auto& line : lines) WriteLine(line);
  Write("Requires the Sun JDK 1.1 or higher or the Jikes engine for correct operation.");
}

void CompileMain() {
  PrintBanner();
  CompileArguments arguments = ParseCompileOptions(ProgramArguments());
  ApplyRuntimeWishes(arguments);
  if (arguments.FileArguments.empty()) {
    PrintUsage();
    ExitProgram(1);
  }
  const JikesMainFunction jikes_main = arguments.NoJikes ? nullptr : LoadJikesEngine();
  if (jikes_main == nullptr) TJavaRuntime::RequireJDK();
  TJavaRuntime& runtime = TJavaRuntime::GetDefault();

  TSortedFileList queue = SelectSources(arguments);
  CheckQueuedSources(runtime, queue);
  if (queue.empty()) {
    WriteLine("No files to compile.");
    ExitProgram(0);
  }
  CompileSources(arguments, queue, jikes_main, runtime);
}

void RunProgram() {
  try {
    CompileMain();
  } catch (const Exception& error) {
    // No pause here: the message is the whole report.
    try {
      WriteLine(error.Message());
    } catch (const Exception&) {
    }
    ExitProcess(1);
  }
  ExitProcess(0);
}

}  // namespace tovik
