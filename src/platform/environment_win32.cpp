/*
 * Reads and writes environment variables through the wide Windows calls, converting names and
 * values to and from narrow strings.
 */
#include <windows.h>

#include "platform/environment.h"
#include "platform/wide_win32.h"

namespace tovik {

std::string GetEnv(const std::string& name) {
  const std::wstring wide_name = native::Widen(name);
  // Called with no buffer, the function returns the size needed including the terminator, so 0
  // (unset) or 1 (empty) leaves nothing to read.
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size <= 1) return {};
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  // The second call returns the length without the terminator, so this resize drops the trailing
  // null.
  value.resize(length);
  return native::Narrow(value);
}

void SetEnv(const std::string& name, const std::string& value) {
  const std::wstring wide_value = native::Widen(value);
  ::SetEnvironmentVariableW(native::Widen(name).c_str(),
                            value.empty() ? nullptr : wide_value.c_str());
}

}  // namespace tovik
