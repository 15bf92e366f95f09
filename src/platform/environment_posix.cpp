/*
 * Reads and writes environment variables through the C library; an empty value unsets the variable
 * instead of storing empty text.
 */
#include <cstdlib>

#include "platform/environment.h"

namespace tovik {

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

void SetEnv(const std::string& name, const std::string& value) {
  if (value.empty()) {
    ::unsetenv(name.c_str());
  } else {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
}

}  // namespace tovik
