/*
 * Backs the console interface with stdio. The free functions send every call to a test console
 * when one is set, else to one static standard console. Writes to standard output throw on
 * failure, while writes to standard error ignore theirs.
 */
#include "platform/console.h"

#include <cstdio>
#include <string>

#include "platform/exception.h"

namespace tovik {

namespace {

class TStandardConsole : public TConsole {
 public:
  void Write(std::string_view text) override {
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written) throw EInOutError("I/O error writing to standard output");
  }

  std::optional<std::string> ReadLine() override {
    std::string line;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
      if (c == '\n') {
        // Only a \r just before the line feed is dropped, so a \r\n line end reads like \n and a
        // \r elsewhere stays.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      line += static_cast<char>(c);
    }
    // End of input with nothing read gives no line; a last line without a line end is still
    // returned.
    if (line.empty()) return std::nullopt;
    return line;
  }

  void WriteError(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
};

TConsole* console_in_force = nullptr;

TConsole& CurrentConsole() {
  return console_in_force != nullptr ? *console_in_force : SystemConsole();
}

}  // namespace

TConsole& SystemConsole() {
  static TStandardConsole console;
  return console;
}

void SetConsoleForTesting(TConsole* console) { console_in_force = console; }

void Write(std::string_view text) { CurrentConsole().Write(text); }

// Text and line end go in one Write, so a single flush covers both.
void WriteLine(std::string_view text) { Write(std::string(text) + '\n'); }

void WriteLines(const StringList& lines) {
  for (const auto& line : lines) WriteLine(line);
}

std::optional<std::string> ReadLine() { return CurrentConsole().ReadLine(); }

void WriteErrorLine(std::string_view text) {
  CurrentConsole().WriteError(std::string(text) + '\n');
}

}  // namespace tovik
