/*
 * Runs both path styles on every platform by passing the style explicitly, then checks which words
 * count as help.
 */
#include "common/option_word.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(IsOptionWordTest, SlashIsAnOptionPrefixUnlessItBeginsAPosixPath) {
  struct Case {
    const char* argument;
    bool on_windows;
    bool on_posix;
  };
  // "//x" is an option only on Windows: its second '/' makes it a path on POSIX.
  const Case cases[] = {
      {"-q", true, true},         {"/q", true, true},
      {"/CLASSPATH", true, true}, {"/home/me/App.class", true, false},
      {"App", false, false},      {"", false, false},
      {"-cp", true, true},        {"//x", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsOptionWord(c.argument, TPathStyle::kWindows), c.on_windows) << c.argument;
    EXPECT_EQ(IsOptionWord(c.argument, TPathStyle::kPosix), c.on_posix) << c.argument;
  }
}

TEST(IsHelpOptionTest, TheWordsJavaTakesForItsUsage) {
  for (const char* word : {"-?", "/?", "-h", "-H", "/h", "-help", "--help", "--HELP"}) {
    EXPECT_TRUE(IsHelpOption(word)) << word;
  }
  // Only the four exact spellings count, so "--h", "-hh" and "-helps" fail, and "Help" fails for
  // lacking a '-' or '/'.
  for (const char* word : {"-", "?", "-hh", "--h", "-helps", "-q", "Help", ""}) {
    EXPECT_FALSE(IsHelpOption(word)) << word;
  }
}

}  // namespace
}  // namespace tovik
