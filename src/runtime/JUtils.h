// Conversions between the spellings of a Java class name, and the C string
// array of the JNI 1.1 start-up record. The environment and library-search
// lookups that go with them are the platform's GetEnv and SearchPathFor.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/path.h"
#include "platform/text.h"

namespace tovik {

// com.foo.Main -> com/foo/Main
std::string DotsToSlashes(std::string_view name);
// java/lang/String -> java.lang.String
std::string SlashesToDots(std::string_view name);
// com.foo/Main -> com\foo\Main (com/foo/Main on POSIX): a relative path.
std::string ToBackslashes(std::string_view name, PathStyle style = kNativeStyle);

// A null-terminated array of pointers to the list's own texts, valid while
// the list is unchanged; null for an absent or empty list.
std::unique_ptr<char*[]> ListToPCharArray(const StringList* list);

}  // namespace tovik
