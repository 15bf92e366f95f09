#include "common/option_word.h"

namespace tovik {

bool IsOptionWord(std::string_view argument, TPathStyle style) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  return argument[0] == '/' &&
         (style == TPathStyle::kWindows || argument.find('/', 1) == std::string_view::npos);
}

}  // namespace tovik
