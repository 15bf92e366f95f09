#include "common/cache_key.h"

#include <map>

#include "platform/content_hash.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "platform/text.h"

namespace tovik {

namespace {

// One line of the cache key: an archive with its stamp, a directory or a
// missing entry by its path alone.
std::string KeyLineOf(const std::string& class_path_entry) {
  const auto stamp = GetFileStamp(class_path_entry);
  if (!stamp) return TabSeparatedLine({"entry", class_path_entry});
  return TabSeparatedLine({"archive", std::to_string(stamp->size), std::to_string(stamp->modified),
                           std::to_string(stamp->changed), class_path_entry});
}

std::string ReadRuntimeIdentity(const std::string& java_home) {
  std::string release;
  try {
    release = ContentHash(ReadFileText(JoinPath(java_home, {"release"})));
  } catch (const Exception&) {
    // A runtime without a release file is told apart by its home alone.
  }
  return java_home + "|" + release;
}

}  // namespace

std::string CacheRuntimeIdentity(const std::string& java_home) {
  static std::map<std::string, std::string> identities;
  const auto [at, added] = identities.try_emplace(java_home);
  if (added) at->second = ReadRuntimeIdentity(java_home);
  return at->second;
}

std::string CacheKey(const std::string& runtime, const StringList& class_path,
                     const StringList& options) {
  std::string text = TabSeparatedLine({"runtime", runtime});
  for (const std::string& entry : class_path) text += KeyLineOf(entry);
  for (const std::string& option : options) text += TabSeparatedLine({"option", option});
  return ContentHash(text);
}

}  // namespace tovik
