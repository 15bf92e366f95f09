// The compile utility's sorted lists of file names: its file arguments and
// its queue of sources.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "platform/path.h"

namespace tovik {

// File names in ascending order, as the file system compares them (ignoring
// case on Windows, exactly on POSIX), so that a name that is already present
// is not added again.
struct TFileNameLess {
  bool operator()(std::string_view a, std::string_view b) const {
    return CompareFileNames(a, b) < 0;
  }
};

using TSortedFileList = std::set<std::string, TFileNameLess>;

}  // namespace tovik
