#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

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

// Each line of /proc/self/maps ends with the mapped file's path, after five
// fields; the path itself may hold blanks.
std::optional<bool> IsFileMapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  if (!maps) return std::nullopt;
  for (std::string line; std::getline(maps, line);) {
    if (line.ends_with(path) && line.size() > path.size() &&
        line[line.size() - path.size() - 1] == ' ') {
      return true;
    }
  }
  return false;
}

void ExitProcess(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace tovik
