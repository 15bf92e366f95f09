#include "jni/modified_utf8.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

struct Case {
  std::string_view input;
  std::string_view expected;
};

TEST(ModifiedUtf8Test, ConvertsWhatStandardUtf8SpellsDifferently) {
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"", ""},
      {"plain ASCII", "plain ASCII"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // two- and three-byte forms stay
      {"a\0b"sv,
       "a\xC0\x80"
       "b"},                                                     // zero byte
      {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},          // U+1F600 as two surrogates
      {"\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},          // U+10FFFF
      {"x\xFFy", "x\xEF\xBF\xBDy"},                              // not a lead byte
      {"\xC3", "\xEF\xBF\xBD"},                                  // truncated
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong '/'
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a lone surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToModifiedUtf8(c.input), c.expected) << testing::PrintToString(std::string(c.input));
  }
}

}  // namespace
}  // namespace tovik
