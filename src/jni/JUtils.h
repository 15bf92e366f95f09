// Conversions between the spellings of a Java class name: dotted for the
// user, slashed for JNI and archive entries, a relative path for files.
#pragma once

#include <string>
#include <string_view>

#include "platform/path.h"

namespace tovik {

// com.foo.Main -> com/foo/Main
std::string DotsToSlashes(std::string_view name);
// java/lang/String -> java.lang.String
std::string SlashesToDots(std::string_view name);
// com.foo/Main -> com\foo\Main (com/foo/Main on POSIX): a relative path.
std::string ToBackslashes(std::string_view name, TPathStyle style = kNativeStyle);

}  // namespace tovik
