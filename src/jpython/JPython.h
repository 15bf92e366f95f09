// The JPython launcher: finds the interpreter's installation and starts its
// main inside this process, on a script, a one-line command or
// interactively.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// What the command line asks of the interpreter and of the VM.
struct JPythonArguments {
  StringList JPythonOptions;  // for the interpreter, before the script
  std::string Script;         // the first argument that is not an option
  StringList ScriptArgs;      // everything after the script
  StringList VmOptions;       // for the runtime's VM option parser
  bool Command = false;       // "-c": the rest of the line is one command
  bool Quiet = false;
  bool ShowUsage = false;  // "-?" or "/?" first
};

// Parses arguments[1..]; sets the runtime preferences "-1" and "-classic"
// ask for.
JPythonArguments ParseJPythonArguments(const StringList& arguments);

void ShowJPythonBanner();
// The banner and the usage text, then the end of the process with code 0.
[[noreturn]] void ShowJPythonUsage();

// Sets dir to the first installation found: a directory named jpython* or
// jython* holding the interpreter's archive, under each of the search roots
// in turn. Leaves dir unchanged when there is none.
void FindJPythonHome(std::string& dir);
// The same search over the given roots (each ending in a delimiter).
void FindJPythonHome(std::string& dir, const StringList& roots);

// The interpreter's archive in home: "jpython.jar", or "jython.jar" when
// only that one is there.
std::string JPythonArchive(const std::string& home);

// The program's main flow.
void RunJPython();

// Runs RunJPython and ends the process: an escaped exception prints its
// message as one line and exits with 1.
[[noreturn]] void RunProgram();

}  // namespace tovik
