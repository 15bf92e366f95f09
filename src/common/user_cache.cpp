/*
 * Finds the per-user cache directory from environment variables, trying each in a fixed order.
 */
#include "common/user_cache.h"

#include "platform/environment.h"
#include "platform/path.h"

namespace tovik {

std::string UserCacheRoot() {
  std::string base = GetEnv("XDG_CACHE_HOME");
  if (!IsAbsolutePath(base)) base = GetEnv("LOCALAPPDATA");
  // Clearing drops a relative LOCALAPPDATA so that the HOME fallback on the next line applies.
  if (!IsAbsolutePath(base)) base.clear();
  if (base.empty() && !GetEnv("HOME").empty()) base = JoinPath(GetEnv("HOME"), {".cache"});
  return base.empty() ? std::string() : JoinPath(base, {"tovik"});
}

}  // namespace tovik
