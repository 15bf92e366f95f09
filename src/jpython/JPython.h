// The JPython launcher: finds the interpreter's installation and starts its
// main inside this process, on a script, a one-line command or
// interactively.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/arg_files.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "runtime/java_host.h"

namespace tovik {

// What the command line asks of the interpreter and of the VM.
struct TJPythonArguments {
  StringList JPythonOptions;  // for the interpreter, before the script
  std::string Script;         // the first argument that is not an option
  StringList ScriptArgs;      // everything after the script
  StringList VmOptions;       // for the runtime's VM option parser
  StringList ClassPath;       // the path lists of -classpath and -cp, in order
  bool Command = false;       // "-c": the rest of the line is one command
  bool Quiet = false;
  bool ShowUsage = false;       // "-?" or "/?" first
  TRuntimePreferences Runtime;  // "-1" and "-classic"
};

// Parses arguments[1..] (arguments[0], the program path, is not looked at).
TJPythonArguments ParseJPythonArguments(const StringList& arguments);
// How the parser takes a word, for the expansion of argument files: the
// script, and -c's command, end the words the tool reads.
TWordRole JPythonWordRole(const std::string& word);

void ShowJPythonBanner();
// The banner and the usage text, with the program's name.
void ShowJPythonUsage(const std::string& program_path);

// An installation of the interpreter: its home directory, handed to it as
// python.home, and its archive, put on the class path.
struct TJPythonInstallation {
  std::string Home;
  std::string Archive;
};

// Where installations are looked for, in this order.
struct TJPythonSearch {
  // Directories named jpython* or jython* below each root (each ending in a
  // delimiter) that are installations (IsJPythonInstallation).
  StringList Roots;
  // Whether a program "jython" on the PATH is followed to its archive
  // (JPythonProgramArchive).
  bool ProgramOnPath = false;
  // Archives at fixed places, each with the home that goes with it when
  // that directory exists (else the archive's directory is the home).
  std::vector<TJPythonInstallation> Archives;
};

// The machine's search: each drive's root from C: on Windows; on POSIX the
// roots of system-wide installations ("/", "/opt/", "/usr/local/",
// "/usr/share/"), then the jython on the PATH, then Debian's layout (the
// archive /usr/share/java/jython.jar, the home /usr/share/jython).
TJPythonSearch DefaultJPythonSearch();

// The first installation the search finds.
std::optional<TJPythonInstallation> FindJPythonInstallation(const TJPythonSearch& search);

// The lines that tell the user where the search looked, for the message
// that none was found.
StringList DescribeJPythonSearch(const TJPythonSearch& search);

// Sets dir to the home of the first installation the machine's search
// finds. Leaves dir unchanged when there is none.
void FindJPythonHome(std::string& dir);
// The same search over the given roots alone (each ending in a delimiter).
void FindJPythonHome(std::string& dir, const StringList& roots);

// Whether dir holds the interpreter's archive, or a launcher bin/jython that
// leads to one.
bool IsJPythonInstallation(const std::string& dir);

// The interpreter's archive in home: "jpython.jar", or "jython.jar" when
// only that one is there, or else the archive its bin/jython leads to; when
// there is none, home's "jpython.jar".
std::string JPythonArchive(const std::string& home);

// The archive a jython program leads to, its links followed: the program
// itself when it is an archive; the archive of the installation whose bin
// directory holds it; or the first archive that exists among the absolute
// paths ending in ".jar" written in the program's text (Debian's script
// runs java -jar /usr/share/java/jython.jar). Empty when it leads to none.
// The home that goes with it is the directory above bin (when the archive
// is not the program itself).
std::optional<TJPythonInstallation> JPythonProgramArchive(const std::string& program);

// The program's main flow, from the command line on the Java runtime;
// returns the exit code.
// Without JPYTHON_HOME the installation is the first the search finds.
int RunJPython(const StringList& arguments, TJavaHost& java,
               const TJPythonSearch& search = DefaultJPythonSearch());

// What the JPython launcher's top level shows for an exception that escaped
// RunJPython: its message as one line; the exit code follows.
int ReportJPythonFailure(const Exception& error);

}  // namespace tovik
