/*
 * Holds the file system helpers shared by every platform: a directory's names through FindEntries,
 * and the present time in FileAge's nanosecond unit.
 */
#include "platform/file_system.h"

#include <chrono>

#include "platform/path.h"

namespace tovik {

StringList ChildNames(const std::string& dir) {
  StringList names;
  // The mask * matches every name.
  for (const TFoundEntry& child : FindEntries(JoinPath(dir, {"*"}))) names.push_back(child.name);
  return names;
}

std::int64_t CurrentFileTime() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}

}  // namespace tovik
