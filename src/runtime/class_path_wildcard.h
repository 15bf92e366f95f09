// Class path wildcards as java takes them: an entry "dir/*" (or "*" alone)
// stands for the archives with the extension ".jar" or ".JAR" in that
// directory, in the order the file system lists them. An entry that names an
// existing file, or a directory without such archives, stays as written.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// Whether the entry is a wildcard: "*" alone or after a path delimiter.
bool IsClassPathWildcard(const std::string& entry);

// The archives the entry stands for, or the entry alone when it is no
// wildcard or matches nothing.
StringList ExpandClassPathWildcard(const std::string& entry);

// The path list with each wildcard entry replaced by its archives.
std::string ExpandClassPathWildcards(const std::string& path_list);

}  // namespace tovik
