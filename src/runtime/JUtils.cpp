/*
 * Converts Java class names between dotted, slashed and native-path spellings by replacing
 * characters, and builds a null-terminated char* array over a string list's own texts.
 */
#include "runtime/JUtils.h"

namespace tovik {

std::string DotsToSlashes(std::string_view name) { return ReplaceChars(name, ".", '/'); }

std::string SlashesToDots(std::string_view name) { return ReplaceChars(name, "/", '.'); }

std::string ToBackslashes(std::string_view name, PathStyle style) {
  return ReplaceChars(name, "./", PathDelimiter(style));
}

std::unique_ptr<char* []> ListToPCharArray(const StringList* list) {
  if (list == nullptr || list->empty()) return nullptr;
  // make_unique for arrays value-initializes its elements, so the extra last slot holds the
  // terminating null.
  auto array = std::make_unique<char*[]>(list->size() + 1);
  for (std::size_t i = 0; i < list->size(); ++i) {
    array[i] = const_cast<char*>((*list)[i].c_str());
  }
  return array;
}

}  // namespace tovik
