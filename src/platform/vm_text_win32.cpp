/*
 * Conversions from the program's UTF-8 to the ANSI code page a Java VM reads. Text goes through
 * UTF-16 to the code page with best-fit mapping off. A class path is split at the list separator
 * so that each entry the code page cannot hold can fall back to its 8.3 short name before the list
 * is joined again.
 */
#include <windows.h>

#include <optional>

#include "platform/path.h"
#include "platform/text.h"
#include "platform/vm_text.h"
#include "platform/wide_win32.h"

namespace tovik {

namespace {

// The wide text in the ANSI code page; none when a character has no form
// there (no best-fit stand-ins: 'Ж' must not become '?' or 'X' silently).
std::optional<std::string> ToAnsi(const std::wstring& text) {
  if (text.empty()) return std::string();
  // With UTF-8 as the ANSI code page every character has a form, so the text returns to UTF-8
  // unchanged.
  if (::GetACP() == CP_UTF8) return native::Narrow(text);
  const int length = static_cast<int>(text.size());
  BOOL lossy = FALSE;
  const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr,
                                         0, nullptr, &lossy);
  // lossy is set when a character needed the default character, and that counts as having no form.
  if (size <= 0 || lossy) return std::nullopt;
  std::string result(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, result.data(), size,
                        nullptr, nullptr);
  return result;
}

// The short (8.3) form of an existing path; empty when the volume keeps none.
std::wstring ShortPath(const std::wstring& path) {
  const DWORD size = ::GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring result(size, L'\0');
  const DWORD length = ::GetShortPathNameW(path.c_str(), result.data(), size);
  // The first call's size counts the terminator and the second's length does not; a length not
  // below size means the buffer did not fit, and the result is emptied.
  result.resize(length < size ? length : 0);
  return result;
}

std::string CodePageName() { return "code page " + std::to_string(::GetACP()); }

}  // namespace

std::string ToVMText(const std::string& text) {
  if (auto ansi = ToAnsi(native::Widen(text))) return *ansi;
  throw EVMTextError("The Java VM cannot be given \"" + text + "\": the " + CodePageName() +
                     " of this system cannot hold its characters");
}

std::string ToVMPathList(const std::string& path_list) {
  StringList entries = Split(path_list, ListSeparator());
  for (auto& entry : entries) {
    const std::wstring wide = native::Widen(entry);
    auto ansi = ToAnsi(wide);
    if (!ansi) ansi = ToAnsi(ShortPath(wide));
    // A non-empty entry whose short path is empty converts to "", which is refused here; an empty
    // entry between two separators stays empty.
    if (!ansi || ansi->empty() != entry.empty()) {
      throw EVMTextError("The Java VM cannot be given the path " + entry + ": the " +
                         CodePageName() +
                         " of this system cannot hold its characters, and it has no short name");
    }
    entry = std::move(*ansi);
  }
  return Join(entries, std::string(1, ListSeparator()));
}

}  // namespace tovik
