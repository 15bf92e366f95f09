// shellapi.h needs the definitions of windows.h first.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/process.h"
#include "platform/wide_win32.h"

namespace tovik {

namespace {
StringList& Arguments() {
  static StringList arguments;
  return arguments;
}
}  // namespace

// The program's text is UTF-8, and so is what it writes: a console shows it
// as such rather than in its OEM code page.
void SetProgramArguments(int, char**) {
  ::SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  Arguments().clear();
  for (int i = 0; i < count; ++i) Arguments().push_back(native::Narrow(wide[i]));
  ::LocalFree(wide);
}

const StringList& ProgramArguments() { return Arguments(); }

// Windows has no such signal: a write to a closed pipe fails as it is.
void IgnoreBrokenPipes() {}

std::optional<std::vector<TMappedFile>> MappedFiles() { return std::nullopt; }

void ExitProcess(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace tovik
