#include "common/cache_key.h"

#include "platform/content_hash.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace tovik {

namespace {

// One line of the key: its fields separated by tabs.
std::string KeyLine(std::initializer_list<std::string_view> fields) {
  std::string line;
  for (const std::string_view field : fields) line.append(field).append(1, '\t');
  line.back() = '\n';
  return line;
}

// One line of the cache key: an archive with its stamp, a directory or a
// missing entry by its path alone.
std::string KeyLineOf(const std::string& class_path_entry) {
  const auto stamp = GetFileStamp(class_path_entry);
  if (!stamp) return KeyLine({"entry", class_path_entry});
  return KeyLine({"archive", std::to_string(stamp->size), std::to_string(stamp->modified),
                  std::to_string(stamp->changed), class_path_entry});
}

}  // namespace

std::string CacheRuntimeIdentity(const std::string& java_home) {
  std::string release;
  try {
    release = ContentHash(ReadFileText(JoinPath(java_home, {"release"})));
  } catch (const Exception&) {
    // A runtime without a release file is told apart by its home alone.
  }
  return java_home + "|" + release;
}

std::string CacheKey(const std::string& runtime, const StringList& class_path,
                     const StringList& options) {
  std::string text = KeyLine({"runtime", runtime});
  for (const std::string& entry : class_path) text += KeyLineOf(entry);
  for (const std::string& option : options) text += KeyLine({"option", option});
  return ContentHash(text);
}

}  // namespace tovik
