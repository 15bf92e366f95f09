// The compile utility tovikc: recompiles the Java sources whose class files
// are missing or older, in its own process. This is its driver: the banner,
// the usage text, the order of a run and its exit codes.
#pragma once

namespace tovik {

void PrintBanner();
// The usage text, with the running program's name; its last line has no
// line end.
void PrintUsage();

// One run from the process's command line. Ends the process itself, except
// when an exception escapes or the JDK compiler's main returns.
void CompileMain();

// Runs CompileMain. An escaping exception shows its message alone and ends
// the process with 1; a run that returns ends it with 0. Neither pauses.
[[noreturn]] void RunProgram();

}  // namespace tovik
