// The compile utility's command line: its own options, the options it passes
// on to the compiler, to the compiler engine and to the VM, and the file
// arguments.
#pragma once

#include <string>
#include <string_view>

#include "compile/sorted_file_list.h"
#include "platform/text.h"
#include "runtime/JavaRuntime.h"

namespace tovik {

struct TCompileArguments {
  // "-d" with its directory and every other option the utility does not
  // know, as typed ("-o" becomes "-O"), each with its value where the
  // compiler takes one, in the order given.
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
  // -1 (and -2 to undo it), and the extra class path of -classpath / -cp /
  // --class-path.
  TRuntimePreferences Runtime;
  // Where class files are written and looked for: a full path ending in the
  // path delimiter, or empty beside the sources.
  std::string OutputDirectory;
};

// Classifies arguments[1..] (arguments[0], the program path, is not looked
// at). An argument beginning with '-' or '/' (IsOptionWord) is an option,
// one beginning with '+' an engine option, any other a file argument. '/x'
// is the same as '-x'. The utility's own option names are compared ignoring
// case; every other option reaches the compiler with its case kept, and one
// that takes a value in javac (JavacOptions.h) takes the next argument with
// it, or its value after '=' in the "--name=value" form. Never fails.
TCompileArguments ParseCompileOptions(const StringList& arguments);

// The words of a javac argument file: white space separates them, single
// or double quotes group (a backslash inside quotes escapes the next
// character; \n, \t, \r and \f stand for their controls, and a backslash at
// a line end joins the lines), and '#' outside a word begins a comment that
// runs to the line end.
StringList SplitArgumentFile(std::string_view text);

// The arguments with each "@file" after the program path replaced by the
// words of that file, as javac reads its argument files: the words are not
// searched for "@file" again, and "@@x" stands for the argument "@x". The
// name of a file that cannot be read is added to missing, and it adds no
// word.
StringList ExpandArgumentFiles(const StringList& arguments, StringList& missing);

}  // namespace tovik
