// The JPython launcher: finds the interpreter's installation and starts its
// main inside this process, on a script, a one-line command or
// interactively.
#pragma once

#include <string>

#include "platform/exception.h"
#include "platform/text.h"
#include "runtime/JavaHost.h"

namespace tovik {

// What the command line asks of the interpreter and of the VM.
struct JPythonArguments {
  StringList JPythonOptions;  // for the interpreter, before the script
  std::string Script;         // the first argument that is not an option
  StringList ScriptArgs;      // everything after the script
  StringList VmOptions;       // for the runtime's VM option parser
  bool Command = false;       // "-c": the rest of the line is one command
  bool Quiet = false;
  bool ShowUsage = false;       // "-?" or "/?" first
  TRuntimePreferences Runtime;  // "-1" and "-classic"
};

// Parses arguments[1..] (arguments[0], the program path, is not looked at).
JPythonArguments ParseJPythonArguments(const StringList& arguments);

void ShowJPythonBanner();
// The banner and the usage text, with the program's name.
void ShowJPythonUsage(const std::string& program_path);

// Sets dir to the first installation found: a directory named jpython* or
// jython* holding the interpreter's archive, under each of the search roots
// in turn. Leaves dir unchanged when there is none.
void FindJPythonHome(std::string& dir);
// The same search over the given roots (each ending in a delimiter).
void FindJPythonHome(std::string& dir, const StringList& roots);

// The interpreter's archive in home: "jpython.jar", or "jython.jar" when
// only that one is there.
std::string JPythonArchive(const std::string& home);

// The program's main flow, from the command line on the Java runtime;
// returns the exit code.
int RunJPython(const StringList& arguments, TJavaHost& java);

// What the JPython launcher's top level shows for an exception that escaped
// RunJPython: its message as one line; the exit code follows.
int ReportJPythonFailure(const Exception& error);

}  // namespace tovik
