#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/process.h"

namespace tovik {

namespace {
StringList& Arguments() {
  static StringList arguments;
  return arguments;
}
}  // namespace

void SetProgramArguments(int argc, char** argv) { Arguments().assign(argv, argv + argc); }

const StringList& ProgramArguments() { return Arguments(); }

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

void ExitProcess(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace tovik
