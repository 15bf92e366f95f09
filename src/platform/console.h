// Line input and output on the process's console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// Writes the text to standard output and flushes it. Raises EInOutError
// when the write fails.
void Write(std::string_view text);
// Write with a line end.
void WriteLine(std::string_view text);
// One line from standard input without its line end; empty at end of input.
std::optional<std::string> ReadLine();

}  // namespace tovik
