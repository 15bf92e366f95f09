// The VM's "modified UTF-8", in which JNI takes string contents.
#pragma once

#include <string>
#include <string_view>

namespace tovik {

// Standard UTF-8 as modified UTF-8: a character beyond U+FFFF becomes its two
// UTF-16 surrogates, each encoded on its own; a zero byte becomes C0 80; a
// byte that does not begin a valid UTF-8 sequence becomes U+FFFD. Other text,
// ASCII included, is unchanged.
std::string ToModifiedUtf8(std::string_view text);

}  // namespace tovik
