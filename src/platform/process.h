// The process: its arguments and its end.
#pragma once

#include "platform/text.h"

namespace tovik {

// Records the arguments the entry point received. On Windows the wide
// command line is read instead, so that every argument arrives as UTF-8.
void SetProgramArguments(int argc, char** argv);
// Argument 0 is the program path; the rest follow the platform's splitting.
const StringList& ProgramArguments();

// Flushes the standard streams and ends the process with the code.
[[noreturn]] void ExitProcess(int code);

}  // namespace tovik
