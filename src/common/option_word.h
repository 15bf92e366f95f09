// Which words of a tool's command line are options.
#pragma once

#include <string_view>

#include "platform/path.h"

namespace tovik {

// Whether a command-line argument is an option: it begins with '-', or with
// '/'. On POSIX, where '/' also begins every absolute path, a '/' word is an
// option only when no other '/' follows ("/q" is, "/home/App.class" is not).
bool IsOptionWord(std::string_view argument, TPathStyle style = kNativeStyle);

}  // namespace tovik
