#include "platform/console.h"

#include <cstdio>
#include <string>

#include "platform/exception.h"

namespace tovik {

void Write(std::string_view text) {
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!written) throw EInOutError("I/O error writing to standard output");
}

void WriteLine(std::string_view text) { Write(std::string(text) + '\n'); }

std::optional<std::string> ReadLine() {
  std::string line;
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    line += static_cast<char>(c);
  }
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace tovik
