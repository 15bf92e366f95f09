// Which words of a tool's command line are options.
#pragma once

#include <string_view>

#include "platform/path.h"

namespace tovik {

// Whether a command-line argument is an option: it begins with '-', or with
// '/'. On POSIX, where '/' also begins every absolute path, a '/' word is an
// option only when no other '/' follows ("/q" is, "/home/App.class" is not).
bool IsOptionWord(std::string_view argument, TPathStyle style = kNativeStyle);

// Whether an option asks for the usage text, as java's do: -?, -h, -help
// and --help, in any case, with '/' for '-' on Windows ("/?").
bool IsHelpOption(std::string_view argument);

}  // namespace tovik
