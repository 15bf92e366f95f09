// The last lines a process writes to its standard error, kept while they
// still go where standard error went: a windowed program shows them when
// the program it ran has failed, since a desktop launch shows no console.
#pragma once

#include <cstddef>
#include <string>

namespace tovik {

// From now on, whatever the process writes to its standard error (its own
// code, a VM's, the Java program's) also passes through a keeper of its last
// max_lines lines. On Windows the standard error handle is replaced, so it
// must be called before a VM reads it. A second call does nothing.
void StartErrorTail(std::size_t max_lines);

// Ends the keeping (standard error goes where it went before) and returns
// the kept lines, each ended by '\n'; empty when nothing was written or
// StartErrorTail was never called.
std::string FinishErrorTail();

}  // namespace tovik
