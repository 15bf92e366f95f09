/*
 * Checks the VM text conversions on the build's own platform: POSIX passes UTF-8 through, while
 * Windows converts to the ANSI code page, uses short names for path entries it cannot hold, and
 * raises EVMTextError with a fixed message. The Windows expectations name code page 1252 and the
 * byte E9, so they hold on a Western system.
 */
#include "platform/vm_text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/path.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// "é" is in the ANSI code page of a Western system (1252, where it is the
// byte E9); "Ж" is not.
const std::string kAcute = "caf\xc3\xa9";
const std::string kCyrillic = "\xd0\x96";

fs::path Utf8Path(const std::string& text) {
  // Built from a u8string so that the bytes are taken as UTF-8 whatever narrow encoding
  // std::filesystem uses for paths.
  return fs::path(std::u8string(text.begin(), text.end()));
}

TEST(ToVMTextTest, WindowsGivesTheAnsiCodePageAndPosixUtf8) {
  if (kNativeStyle == TPathStyle::kPosix) {
    EXPECT_EQ(ToVMText(kAcute + kCyrillic), kAcute + kCyrillic);
    return;
  }
  EXPECT_EQ(ToVMText("-Dx=" + kAcute), "-Dx=caf\xe9");
  try {
    ToVMText("-Dx=" + kCyrillic);
    FAIL() << "a character outside the code page was given to the VM";
  } catch (const EVMTextError& e) {
    EXPECT_EQ(e.Message(), "The Java VM cannot be given \"-Dx=" + kCyrillic +
                               "\": the code page 1252 of this system cannot hold its characters");
  }
}

TEST(ToVMPathListTest, EntriesOutsideTheCodePageGoByTheirShortNames) {
  const std::string root = JoinPath(fs::temp_directory_path().string(), {"tovik_vm_text"});
  const std::string outside = JoinPath(root, {kCyrillic + "-long-folder-name"});
  fs::create_directories(Utf8Path(outside));
  // This path is never created: its entry needs only the code page, not a short name.
  const std::string acute = JoinPath(root, {kAcute});
  const std::string separator(1, ListSeparator());
  if (kNativeStyle == TPathStyle::kPosix) {
    EXPECT_EQ(ToVMPathList(acute + separator + outside), acute + separator + outside);
  } else {
    const std::string given = ToVMPathList(acute + separator + outside);
    const std::string expected_acute = ToVMText(acute);
    EXPECT_EQ(given.substr(0, expected_acute.size() + 1), expected_acute + separator);
    const std::string short_form = given.substr(expected_acute.size() + 1);
    // The rest of the list is the folder's short form: an existing directory whose name no longer
    // holds the Cyrillic bytes.
    EXPECT_TRUE(fs::is_directory(fs::path(short_form))) << short_form;
    EXPECT_EQ(short_form.find(kCyrillic), std::string::npos);
    // A path that does not exist has no short name, so this entry cannot be given at all.
    const std::string missing = JoinPath(root, {kCyrillic + "-missing"});
    try {
      ToVMPathList(acute + separator + missing);
      FAIL() << "a path without a short name was given to the VM";
    } catch (const EVMTextError& e) {
      EXPECT_EQ(e.Message(), "The Java VM cannot be given the path " + missing +
                                 ": the code page 1252 of this system cannot hold its "
                                 "characters, and it has no short name");
    }
  }
  fs::remove_all(Utf8Path(root));
}

}  // namespace
}  // namespace tovik
