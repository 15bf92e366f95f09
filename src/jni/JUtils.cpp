/*
 * Converts class-name spellings by replacing characters.
 */
#include "jni/JUtils.h"

#include "platform/text.h"

namespace tovik {

std::string DotsToSlashes(std::string_view name) { return ReplaceChars(name, ".", '/'); }

std::string SlashesToDots(std::string_view name) { return ReplaceChars(name, "/", '.'); }

// Both dots and slashes become the delimiter, so an extension's dot does too.
std::string ToBackslashes(std::string_view name, TPathStyle style) {
  return ReplaceChars(name, "./", PathDelimiter(style));
}

}  // namespace tovik
