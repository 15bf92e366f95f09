#include "platform/file_system.h"

#include "platform/path.h"

namespace tovik {

StringList ChildNames(const std::string& dir) {
  StringList names;
  for (const TFoundEntry& child : FindEntries(JoinPath(dir, {"*"}))) names.push_back(child.name);
  return names;
}

}  // namespace tovik
