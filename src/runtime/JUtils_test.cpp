/*
 * Checks the name-spelling conversions, empty input included, and that ListToPCharArray gives null
 * for an absent or empty list and otherwise points into the list's own strings.
 */
#include "runtime/JUtils.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(JUtilsTest, ConvertsBetweenNameSpellings) {
  EXPECT_EQ(DotsToSlashes("com.foo.Main"), "com/foo/Main");
  EXPECT_EQ(SlashesToDots("java/lang/String"), "java.lang.String");
  EXPECT_EQ(ToBackslashes("com.foo/Main", PathStyle::kWindows), R"(com\foo\Main)");
  // Every dot becomes a delimiter, so a file extension's dot is converted too.
  EXPECT_EQ(ToBackslashes("Main.class", PathStyle::kWindows), R"(Main\class)");
  EXPECT_EQ(ToBackslashes("com.foo/Main", PathStyle::kPosix), "com/foo/Main");
  EXPECT_EQ(DotsToSlashes(""), "");
  EXPECT_EQ(SlashesToDots(""), "");
  EXPECT_EQ(ToBackslashes(""), "");
}

TEST(JUtilsTest, ListToPCharArrayPointsAtTheListsTexts) {
  EXPECT_EQ(ListToPCharArray(nullptr), nullptr);
  const StringList empty;
  EXPECT_EQ(ListToPCharArray(&empty), nullptr);
  const StringList list = {"a", "b"};
  auto array = ListToPCharArray(&list);
  ASSERT_NE(array, nullptr);
  // Pointer equality, not text equality: the array holds no copies of the strings.
  EXPECT_EQ(array[0], list[0].c_str());
  EXPECT_EQ(array[1], list[1].c_str());
  EXPECT_EQ(array[2], nullptr);
}

}  // namespace
}  // namespace tovik
