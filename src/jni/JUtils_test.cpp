/*
 * Checks each class-name conversion, including empty input.
 */
#include "jni/JUtils.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(JUtilsTest, ConvertsBetweenNameSpellings) {
  EXPECT_EQ(DotsToSlashes("com.foo.Main"), "com/foo/Main");
  EXPECT_EQ(SlashesToDots("java/lang/String"), "java.lang.String");
  EXPECT_EQ(ToBackslashes("com.foo/Main", TPathStyle::kWindows), R"(com\foo\Main)");
  // Every dot is replaced, so "Main.class" loses its extension dot.
  EXPECT_EQ(ToBackslashes("Main.class", TPathStyle::kWindows), R"(Main\class)");
  EXPECT_EQ(ToBackslashes("com.foo/Main", TPathStyle::kPosix), "com/foo/Main");
  EXPECT_EQ(DotsToSlashes(""), "");
  EXPECT_EQ(SlashesToDots(""), "");
  // Uses the native style by default; empty input stays empty in every style.
  EXPECT_EQ(ToBackslashes(""), "");
}
}  // namespace
}  // namespace tovik
