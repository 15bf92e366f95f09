#include <signal.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

// Each line of /proc/self/maps that maps a file gives its addresses, its
// permissions and three more fields, then, after blanks that align it, the
// file's path, which may hold blanks itself.
std::optional<std::vector<TMappedFile>> MappedFiles() {
  std::ifstream maps("/proc/self/maps");
  if (!maps) return std::nullopt;
  std::vector<TMappedFile> files;
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::string permissions;
    std::string skipped;
    fields >> std::hex >> start >> dash >> end >> permissions >> skipped >> skipped >> skipped >>
        std::ws;
    TMappedFile file;
    std::getline(fields, file.path);
    if (!file.path.starts_with('/')) continue;
    if (permissions.starts_with('r') && end > start) {
      file.memory = std::string_view(std::bit_cast<const char*>(start), end - start);
    }
    files.push_back(std::move(file));
  }
  return files;
}

void ExitProcess(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace tovik
