// The launcher's spine: its command line and the launch of one target, from
// the parsed command line to the end of the Java program.
#pragma once

#include <string>

#include "common/arg_files.h"
#include "common/exit.h"
#include "launch/applet.h"
#include "platform/text.h"
#include "runtime/java_host.h"

namespace tovik {

// What the launcher's command line asks for.
struct TLaunchArguments {
  StringList VmOptions;    // handed to the runtime's VM option parser, in order
  StringList ClassPath;    // the path lists of -classpath and -cp, in order
  StringList ProgramArgs;  // the Java program's arguments
  std::string Target;      // the first argument that is not an option, or -jar's
  bool JarTarget = false;  // -jar named the target: an archive whatever its name
  bool Quiet = false;      // no banner, status report or "Could not find file" notes
  bool Pause = false;      // the pause prompt before the process ends
  bool Version = false;    // only the version line and the runtime a launch would use
  bool Help = false;       // only the usage text
  TRuntimePreferences Runtime;
  bool ClearCache = false;  // empty the source cache and the start-up archives first
  bool NoArchive = false;   // neither use nor make a start-up archive
  // --source N: the target is a source file whatever its name, compiled for
  // release N; empty when not given.
  std::string SourceRelease;
  // What java says of a command line it refuses (--source without its
  // number, or with -jar); empty when none.
  std::string Refusal;
};

// A command line the launcher cannot take: the message says why.
class ELaunchArguments : public Exception {
  using Exception::Exception;
};

// Parses arguments[1..] (arguments[0], the program path, is not looked at).
// Never fails: a command line java refuses is told by Refusal.
TLaunchArguments ParseLaunchArguments(const StringList& arguments);

// How the launcher's parser takes a word, for the expansion of argument
// files.
TWordRole LaunchWordRole(const std::string& word);

// Shows the usage text: on standard output when the user asked for it, else
// as the launcher's other messages.
void ShowUsage(bool asked);

// Hands the command line's VM options and class path lists to the chosen
// runtime; a runtime of today gets those of JDK_JAVA_OPTIONS before them.
// Raises ELaunchArguments when that variable holds what it may not.
void ApplyVMArguments(TJavaHost& java, const TLaunchArguments& arguments);

// Runs one launch from the command line on the Java runtime and returns how
// the process ends. Raises EClasspathException for a class file that is not
// where its package says, and the errors of the readers and the runtime.
TExitStatus Launch(const StringList& arguments, TJavaHost& java,
                   const ShowAppletFunction& show_applet);

// What the launcher's top level shows for an exception that escaped Launch,
// and how the process ends then.
TExitStatus ReportLaunchFailure(const Exception& error);

}  // namespace tovik
