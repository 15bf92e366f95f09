// The compile utility's command line: its own options, the options it passes
// on to the compiler, to the compiler engine and to the VM, and the file
// arguments.
#pragma once

#include <string>

#include "compile/SortedFileList.h"
#include "platform/text.h"
#include "runtime/JavaRuntime.h"

namespace tovik {

struct CompileArguments {
  // "-d" with its directory and every other "-" option the utility does not
  // know, lower-cased, in the order given.
  StringList CompilerOptions;
  // "-J" options without the "-J", for the VM of the JDK compiler.
  StringList VmOptions;
  // "+" options, unchanged, for the Jikes engine.
  StringList EngineOptions;
  // Source files, wildcard patterns and directories.
  TSortedFileList FileArguments;

  bool Verbose = false;         // -v
  bool ForceRecompile = false;  // -f: no file age check
  bool NoJikes = false;         // -nojikes: the JDK compiler even when the engine is there
  bool Pause = false;           // -p
  // -1 (and -2 to undo it), and the extra class path of -classpath / -cp.
  TRuntimePreferences Runtime;
  // Where class files are written and looked for: a full path ending in the
  // path delimiter, or empty beside the sources.
  std::string OutputDirectory;
};

// Classifies arguments[1..] (arguments[0], the program path, is not looked
// at). An argument beginning with '-' or '/' (IsOptionWord) is an option,
// one beginning with '+' an engine option, any other a file argument. Option
// names are compared ignoring case, and '/x' is the same as '-x'. Never
// fails.
CompileArguments ParseCompileOptions(const StringList& arguments);

}  // namespace tovik
