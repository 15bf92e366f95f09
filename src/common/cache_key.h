// The keys of what the launcher keeps in the user's cache: the classes of a
// compile and a program's start-up archive serve only the runtime, class
// path and options they were made with.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// What tells one runtime from another for the cache: its home and the
// content of its release file, which an update of the runtime changes. Read
// once a process for each home, since a launch asks for it more than once.
std::string CacheRuntimeIdentity(const std::string& java_home);

// Everything besides the program's own files that what the cache keeps
// depends on: the runtime, the class path entries in their order (an archive
// with its size and times, a directory by its path) and the options. Two
// equal keys are equal inputs.
std::string CacheKey(const std::string& runtime, const StringList& class_path,
                     const StringList& options);

}  // namespace tovik
