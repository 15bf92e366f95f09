/*
 * UTF-8 and UTF-16 conversions for Win32 calls, each done with the usual two calls: one asks for
 * the output length and one fills a buffer of that length.
 */
#include "platform/wide_win32.h"

#include <windows.h>

namespace tovik::native {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  // Passing the length instead of -1 means no terminator is counted, so size is exactly the number
  // of output units.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
  return result;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
  return result;
}

}  // namespace tovik::native
