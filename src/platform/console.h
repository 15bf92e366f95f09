// Line input and output on the process's console. The console is an
// interface so that tests can stand in for the user.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace tovik {

class TConsole {
 public:
  virtual ~TConsole() = default;
  // Writes the text and flushes it. Raises EInOutError when the write fails.
  virtual void Write(std::string_view text) = 0;
  // One line without its line end; none at end of input.
  virtual std::optional<std::string> ReadLine() = 0;
  // Writes the text to standard error, which never fails the caller: a
  // warning that cannot be shown is not worth a failed run.
  virtual void WriteError(std::string_view text) = 0;
};

// Standard output and standard input.
TConsole& SystemConsole();
// Replaces the console in force; null restores the system's.
void SetConsoleForTesting(TConsole* console);

// The console in force.
void Write(std::string_view text);
// Write with a line end.
void WriteLine(std::string_view text);
// WriteLine for each line in order.
void WriteLines(const StringList& lines);
std::optional<std::string> ReadLine();
// A line on standard error.
void WriteErrorLine(std::string_view text);

}  // namespace tovik
