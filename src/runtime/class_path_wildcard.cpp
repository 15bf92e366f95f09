/*
 * Expands class path wildcards: ExpandClassPathWildcards splits a list at the list separator and
 * hands each entry to ExpandClassPathWildcard. That function tests IsClassPathWildcard, then lists
 * the directory with FindEntries and keeps jar names.
 */
#include "runtime/class_path_wildcard.h"

#include "platform/file_system.h"
#include "platform/path.h"

namespace tovik {

namespace {

// java takes the extension in one case or the other, not mixed, where file
// names keep their case.
bool IsJarName(const std::string& name) {
  // A name shorter than four characters cannot end in ".jar".
  if (name.size() < 4) return false;
  const std::string_view extension = std::string_view(name).substr(name.size() - 4);
  // With SameFileName, Windows also accepts ".Jar", while POSIX accepts only ".jar" and ".JAR".
  return SameFileName(extension, ".jar") || SameFileName(extension, ".JAR");
}

}  // namespace

bool IsClassPathWildcard(const std::string& entry) {
  if (entry.empty() || entry.back() != '*') return false;
  // "*" alone passes. "lib*" fails because the character before '*' is not a delimiter.
  if (entry.size() > 1 && !IsPathDelimiter(entry[entry.size() - 2])) return false;
  // A file that is really named "*" is taken as itself.
  return !FileExists(entry);
}

StringList ExpandClassPathWildcard(const std::string& entry) {
  if (!IsClassPathWildcard(entry)) return {entry};
  // dir keeps its delimiter, so dir + name is the archive's path; for "*" alone, dir is empty.
  const std::string dir = entry.substr(0, entry.size() - 1);
  StringList archives;
  for (const TFoundEntry& found : FindEntries(dir + "*")) {
    if (IsJarName(found.name)) archives.push_back(dir + found.name);
  }
  // A directory with no jars, or one that is missing, leaves the entry as written.
  if (archives.empty()) return {entry};
  return archives;
}

std::string ExpandClassPathWildcards(const std::string& path_list) {
  if (path_list.find('*') == std::string::npos) return path_list;
  StringList expanded;
  // Empty pieces are not wildcards and come back unchanged, so the list keeps its empty places.
  for (const std::string& entry : Split(path_list, ListSeparator())) {
    const StringList archives = ExpandClassPathWildcard(entry);
    expanded.insert(expanded.end(), archives.begin(), archives.end());
  }
  return Join(expanded, std::string(1, ListSeparator()));
}

}  // namespace tovik
