/*
 * Decides from a word's first character, and on POSIX from any later '/', whether it is an option.
 */
#include "common/option_word.h"

#include <string>

#include "platform/text.h"

namespace tovik {

bool IsOptionWord(std::string_view argument, TPathStyle style) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  // For example, "/q" is an option on both styles, but "/home/x" is one only on Windows.
  return argument[0] == '/' &&
         (style == TPathStyle::kWindows || argument.find('/', 1) == std::string_view::npos);
}

bool IsHelpOption(std::string_view argument) {
  std::string key = LowerCase(argument);
  // Only the leading '/' becomes '-', so "/?" compares as "-?".
  if (key.starts_with('/')) key.front() = '-';
  return key == "-?" || key == "-h" || key == "-help" || key == "--help";
}

}  // namespace tovik
