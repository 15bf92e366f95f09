// The process: its arguments and its end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace tovik {

// Records the arguments the entry point received. On Windows the wide
// command line is read instead, so that every argument arrives as UTF-8.
void SetProgramArguments(int argc, char** argv);
// Argument 0 is the program path; the rest follow the platform's splitting.
const StringList& ProgramArguments();

// From now on a write to a pipe whose reader has gone fails as a write to a
// full disk does, and the tool ends with the status it gives for that,
// instead of being ended by a signal. Each program's first call.
void IgnoreBrokenPipes();

// A file mapped into the process's memory: its full path (which ends in
// " (deleted)" once the file has been removed) and the memory it is mapped
// to, empty where that memory cannot be read.
struct TMappedFile {
  std::string path;
  std::string_view memory;
};
// The files mapped into the process's memory: none where the system does
// not tell (Windows).
std::optional<std::vector<TMappedFile>> MappedFiles();

// Flushes the standard streams and ends the process with the code.
[[noreturn]] void ExitProcess(int code);

}  // namespace tovik
