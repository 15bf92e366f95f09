/*
 * Tests the mimeapps.list edits. Adding our entry makes it the first default, and adding it again
 * changes nothing. Removing it gives back the original text byte for byte. Defaults that do not
 * name our entry, in this group and for this type, are left untouched.
 */
#include "setup/mime_apps.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

constexpr char kType[] = "application/x-java";
constexpr char kOurs[] = "tovik-a.desktop";

TEST(MimeAppsTest, OurEntryBecomesTheFirstDefaultAndLeavesAgainWithoutATrace) {
  // An empty text gains the group. A text with no final line end still has none after the edit.
  // The same type in another group is left alone and a defaults group is appended. An existing
  // default moves behind ours.
  const struct {
    const char* before;
    const char* with_ours;
  } cases[] = {
      {"", "[Default Applications]\napplication/x-java=tovik-a.desktop;\n"},
      {"[Default Applications]\ntext/plain=gedit.desktop;\n",
       "[Default Applications]\napplication/x-java=tovik-a.desktop;\ntext/plain=gedit.desktop;\n"},
      {"[Default Applications]\ntext/plain=gedit.desktop;",
       "[Default Applications]\napplication/x-java=tovik-a.desktop;\ntext/plain=gedit.desktop;"},
      {"[Added Associations]\napplication/x-java=z.desktop;\n",
       "[Added Associations]\napplication/x-java=z.desktop;\n"
       "[Default Applications]\napplication/x-java=tovik-a.desktop;\n"},
      {"[Default Applications]\napplication/x-java=other.desktop;\n[Added Associations]\n",
       "[Default Applications]\napplication/x-java=tovik-a.desktop;other.desktop;\n"
       "[Added Associations]\n"},
      {"# mine\n[Default Applications]\napplication/x-java=other.desktop;\n",
       "# mine\n[Default Applications]\napplication/x-java=tovik-a.desktop;other.desktop;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    const std::string with_ours = WithDefaultApplication(c.before, kType, kOurs);
    EXPECT_EQ(with_ours, c.with_ours);
    // A second add rewrites the type's line to the same text, so the result must not change.
    EXPECT_EQ(WithDefaultApplication(with_ours, kType, kOurs), with_ours);
    // Removal must undo the add exactly, dropping the line and any group header it made.
    EXPECT_EQ(WithoutDefaultApplication(with_ours, kType, kOurs), c.before);
  }
}

TEST(MimeAppsTest, AnEntryNamedLaterMovesToTheFront) {
  // The key is matched after trimming its blanks, and the rewritten line loses them and gains a
  // closing ';'.
  EXPECT_EQ(WithDefaultApplication(
                "[Default Applications]\napplication/x-java = other.desktop;tovik-a.desktop\n",
                kType, kOurs),
            "[Default Applications]\napplication/x-java=tovik-a.desktop;other.desktop;\n");
}

TEST(MimeAppsTest, DefaultsThatNoLongerNameOurEntryStayAsTheyAre) {
  // These name our entry only in another group or for another type, so the type's defaults here
  // never contain it.
  for (const char* text : {"[Default Applications]\napplication/x-java=other.desktop;\n",
                           "[Added Associations]\napplication/x-java=tovik-a.desktop;\n",
                           "[Default Applications]\ntext/plain=tovik-a.desktop;\n"}) {
    EXPECT_EQ(WithoutDefaultApplication(text, kType, kOurs), text);
  }
}

}  // namespace
}  // namespace tovik
