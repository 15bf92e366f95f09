/*
 * Unit tests pinning the edge cases of the text helpers: empty pieces, ASCII case rules, control
 * bytes in trimming, the record-line layout and the argv array's terminator.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(TextTest, SplitKeepsEmptyPieces) {
  EXPECT_EQ(Split("a;;b", ';'), (StringList{"a", "", "b"}));
  // Empty text still yields one empty piece, and a lone separator yields two.
  EXPECT_EQ(Split("", ';'), (StringList{""}));
  EXPECT_EQ(Split(";", ';'), (StringList{"", ""}));
}

TEST(TextTest, CaseRulesApplyToAsciiLetters) {
  EXPECT_TRUE(SameText("Main-Class", "MAIN-CLASS"));
  EXPECT_FALSE(SameText("Main", "Mai"));
  // 9 is the length of "META-INF/", where "Manifest" starts.
  EXPECT_EQ(FindText("META-INF/Manifest.MF", "manifest"), 9u);
  EXPECT_EQ(FindText("abc", "x"), std::string::npos);
  EXPECT_EQ(LowerCase("-QUIET"), "-quiet");
}

TEST(TextTest, TrimRemovesBlanksAndControlCharacters) {
  EXPECT_EQ(Trim(" \t com.foo \r"), "com.foo");
  EXPECT_EQ(Trim("   "), "");
}

TEST(TextTest, ReplaceCharsAndJoin) {
  EXPECT_EQ(ReplaceChars("com.foo/Main", "./", '\\'), R"(com\foo\Main)");
  EXPECT_EQ(Join({"a", "b", "c"}, ";"), "a;b;c");
  EXPECT_EQ(Join({}, ";"), "");
}

// The caches' record files are read back by this layout: a change would
// make every record written before it unreadable.
TEST(TextTest, TabSeparatedLineJoinsFieldsWithTabsAndEndsTheLine) {
  EXPECT_EQ(TabSeparatedLine({"header"}), "header\n");
  EXPECT_EQ(TabSeparatedLine({"class", "12", "a\tb.class"}), "class\t12\ta\tb.class\n");
  // An empty last field leaves its tab in front of the newline.
  EXPECT_EQ(TabSeparatedLine({"key", ""}), "key\t\n");
}

TEST(TextTest, ListToPCharArrayPointsAtTheListsTexts) {
  EXPECT_EQ(ListToPCharArray(nullptr), nullptr);
  const StringList empty;
  EXPECT_EQ(ListToPCharArray(&empty), nullptr);
  const StringList list = {"a", "b"};
  auto array = ListToPCharArray(&list);
  ASSERT_NE(array, nullptr);
  // The array holds the list's own buffers, compared by address, and ends in a null pointer.
  EXPECT_EQ(array[0], list[0].c_str());
  EXPECT_EQ(array[1], list[1].c_str());
  EXPECT_EQ(array[2], nullptr);
}

}  // namespace
}  // namespace tovik
