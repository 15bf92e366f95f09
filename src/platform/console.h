// Line input and output on the process's console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// Writes the text and a line end to standard output and flushes it.
// Raises EInOutError when the write fails.
void WriteLine(std::string_view text);
// One line from standard input without its line end; empty at end of input.
std::optional<std::string> ReadLine();

}  // namespace tovik
