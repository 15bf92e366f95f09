// The process: its arguments and its end.
#pragma once

#include <optional>
#include <string>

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

// Whether the file (a full path) is mapped into the process's memory: none
// where the system does not tell (Windows).
std::optional<bool> IsFileMapped(const std::string& path);

// Flushes the standard streams and ends the process with the code.
[[noreturn]] void ExitProcess(int code);

}  // namespace tovik
