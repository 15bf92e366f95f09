// Finding a class named by name on a class path before any runtime runs:
// its class file's version tells which runtime can load it.
#pragma once

#include <optional>
#include <string>

#include "platform/text.h"

namespace tovik {

struct TFoundClass {
  std::string location;  // the class file, or the archive holding it
  int major_version = 0;
};

// Looks for the class (dotted name) along the entries, first to last: in a
// directory as its package path and ".class", in an archive as that entry.
// The first entry that holds a readable class file header wins; an entry
// that cannot be read is passed over, as the VM passes it over. None when
// no entry holds the class.
std::optional<TFoundClass> FindClassOnPath(const std::string& class_name,
                                           const StringList& entries);

}  // namespace tovik
