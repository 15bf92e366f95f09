/*
 * Tests the source selection against real files in a scratch directory, stamping each file's
 * modification time as a fixed base plus an offset so that every age comparison has a known
 * outcome. The cases cover the strictly-newer rule, class files below an output directory, the
 * walk's filters and queue order, and arguments that find nothing. They also cover link cycles and
 * links into the tree, and a source removed before CheckQueuedSources runs.
 */
#include "compile/source_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/text.h"
#include "support/scratch_dir.h"
#include "testing/fake_console.h"
#include "testing/fake_java_host.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;

class SourceSelectionTest : public testing::Test {
 protected:
  // Writes the file with the modification time base + offset.
  std::string Make(const std::string& name, microseconds offset,
                   const std::string& text = "class Foo {}\n") const {
    const fs::path path = Full(name);
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    // The time is set after the write, which would otherwise leave the current time on the file.
    fs::last_write_time(path, base_ + offset);
    return path.string();
  }
  std::string Full(const std::string& relative) const {
    return (dir_ / fs::path(relative).make_preferred()).string();
  }

  test_support::ScratchDir scratch_{"tovik_compile"};
  // Declared after scratch_, so the reference binds to a directory that already exists; each test
  // gets its own fixture and so its own directory.
  const fs::path& dir_ = scratch_.Path();
  // A whole second, which every file system and C++ library can set.
  const fs::file_time_type base_ = std::chrono::floor<std::chrono::seconds>(
      fs::file_time_type::clock::now() - std::chrono::hours(1));
};

TEST_F(SourceSelectionTest, ASourceIsOutOfDateWhenStrictlyNewerThanItsClassFile) {
  struct Case {
    const char* what;
    microseconds class_offset;  // against the source's time
    bool out_of_date;
  };
  // A microsecond either way decides the result: an older class file is out of date and an equal
  // time is not, so the test is strictly newer at full resolution.
  for (const Case& c : {Case{"class an hour older", -std::chrono::hours(1), true},
                        Case{"same time", microseconds(0), false},
                        Case{"class a microsecond older", microseconds(-1), true},
                        Case{"class a microsecond newer", microseconds(1), false}}) {
    // Both files are rewritten in each case, so no earlier case's times carry over.
    const std::string source = Make("Foo.java", microseconds(0));
    const std::string class_file = Make("Foo.class", c.class_offset);
    // Where the library rounds the time, the remaining cases are skipped rather than failed.
    if (fs::last_write_time(class_file) != base_ + c.class_offset) {
      GTEST_SKIP() << "this C++ library cannot set the file time for: " << c.what;
    }
    EXPECT_EQ(IsSourceOutOfDate(source, ""), c.out_of_date) << c.what;
  }
}

TEST_F(SourceSelectionTest, AMissingClassFileOrADirectoryInItsPlaceIsOutOfDate) {
  const std::string source = Make("Foo.java", microseconds(0));
  EXPECT_TRUE(IsSourceOutOfDate(source, ""));
  // A directory in the class file's place counts as out of date whatever its age.
  fs::create_directory(Full("Foo.class"));
  EXPECT_TRUE(IsSourceOutOfDate(source, ""));
  // A source that does not exist has no age and is never out of date.
  EXPECT_FALSE(IsSourceOutOfDate(Full("Missing.java"), ""));
}

TEST_F(SourceSelectionTest, WithAnOutputDirectoryTheClassFileIsInItsPackageBelowIt) {
  // The package named inside the comment must not be taken; the class file is expected below a/b.
  const std::string source =
      Make("src/Foo.java", microseconds(0), "/* package x; */\npackage a.b;\nclass Foo {}\n");
  // A newer class file beside the source does not count once an output directory is given.
  Make("src/Foo.class", microseconds(1));
  const std::string out = Full("out") + PathDelimiter();
  EXPECT_TRUE(IsSourceOutOfDate(source, out));
  Make("out/a/b/Foo.class", microseconds(1));
  EXPECT_FALSE(IsSourceOutOfDate(source, out));
  // Without a trailing delimiter, ClassFileOf adds one and finds the same file.
  EXPECT_FALSE(IsSourceOutOfDate(source, Full("out")));  // the delimiter is added
}

TEST_F(SourceSelectionTest, AWalkQueuesOutOfDateSourcesOnceInOrderAndForceQueuesAll) {
  Make("b/B.java", microseconds(0));
  // Equal times, so B is up to date and stays out of the queue unless forced.
  Make("b/B.class", microseconds(0));
  Make("a/Z.JAVA", microseconds(0));
  Make("a/A.java", microseconds(0));
  Make("a/.Hidden.java", microseconds(0));
  Make(".dot/D.java", microseconds(0));
  Make("a/notes.txt", microseconds(0));

  TSourceSelection selection(false, "");
  selection.ExpandArgument(dir_.string());
  // Naming A again adds nothing, as the queue is a set ordered by file name.
  selection.ExpandArgument(Full("a/A"));
  EXPECT_TRUE(selection.SourcesExamined());
  // Z.JAVA is a source by its extension in any case; the hidden file, the dot directory and
  // notes.txt are not.
  EXPECT_EQ(StringList(selection.Queue().begin(), selection.Queue().end()),
            (StringList{Full("a/A.java"), Full("a/Z.JAVA")}));

  TSourceSelection forced(true, "");
  forced.ExpandArgument(dir_.string());
  // Forced, B joins A and Z for three; the hidden and dot-directory sources stay out.
  EXPECT_EQ(forced.Queue().size(), 3u);
}

TEST_F(SourceSelectionTest, ArgumentsThatNameNoSourceExamineNothing) {
  fs::create_directories(dir_ / "empty/sub");
  Make("Foo.class", microseconds(0));
  TSourceSelection selection(true, "");
  // empty is walked but holds no source, Foo.class gets ".java" appended rather than replaced, and
  // .dot does not exist here, so it is a missing name.
  for (const char* argument : {"empty", "Foo.class", "Missing", ".dot"}) {
    selection.ExpandArgument(Full(argument));
  }
  EXPECT_FALSE(selection.SourcesExamined());
  EXPECT_TRUE(selection.Queue().empty());
  EXPECT_EQ(selection.Missing(),
            (StringList{Full("Foo.class.java"), Full("Missing.java"), Full(".dot.java")}));
}

TEST_F(SourceSelectionTest, ANameThatFindsNothingIsMissingAsTyped) {
  Make("Here.java", microseconds(0));
  Make(".Hidden.java", microseconds(0));
  const std::string cwd = GetCurrentDir();
  // Relative arguments need the scratch directory as the current one; it is restored before the
  // checks.
  ASSERT_TRUE(SetCurrentDir(dir_.string()));
  TSourceSelection selection(false, "");
  for (const char* argument :
       {"Here", "Gone", "Gone.", "sub/Gone.java", ".Hidden.java", "gone_dir/"}) {
    selection.ExpandArgument(argument);
  }
  SetCurrentDir(cwd);
  EXPECT_EQ(selection.Missing(),
            (StringList{"Gone.java", "Gone.java", "sub/Gone.java", "gone_dir/"}));
  // Here was named relatively but is examined as a full path.
  EXPECT_EQ(selection.Examined(), StringList{Full("Here.java")});
}

TEST_F(SourceSelectionTest, AWalkEntersEveryDirectoryOnceByItsOwnName) {
  if constexpr (kNativeStyle != TPathStyle::kPosix) {
    GTEST_SKIP() << "links to directories need privileges on Windows";
  }
  Make("tree/a/A.java", microseconds(0));
  Make("tree/b/B.java", microseconds(0));
  Make("outside/c/C.java", microseconds(0));
  fs::create_directory_symlink(dir_ / "tree", dir_ / "tree/a/up");  // a cycle
  // Links that sort and may be listed before what they lead to.
  fs::create_directory_symlink(dir_ / "tree/b", dir_ / "tree/a/also_b");
  fs::create_directory_symlink(dir_ / "tree/b", dir_ / "tree/0_b");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "tree/a/ext");
  // The tree is walked by names first, so up, also_b and 0_b find their targets already entered;
  // only ext leads somewhere new, and C keeps the path through it.
  TSourceSelection selection(false, "");
  selection.ExpandArgument(Full("tree"));
  // b was entered by the walk above, so naming it again adds no second B.java.
  selection.ExpandArgument(Full("tree/b"));
  StringList examined = selection.Examined();
  std::sort(examined.begin(), examined.end());
  EXPECT_EQ(examined, (StringList{Full("tree/a/A.java"), Full("tree/a/ext/c/C.java"),
                                  Full("tree/b/B.java")}));
  EXPECT_EQ(selection.Queue().size(), 3u);
}

// A source deleted between the walk and the compile is left out with a
// warning; the others still compile.
TEST_F(SourceSelectionTest, ASourceGoneSinceTheWalkIsDroppedWithAWarning) {
  const std::string kept = Make("src/p/Kept.java", microseconds(0), "package p;\nclass Kept {}\n");
  const std::string gone = Make("src/p/Gone.java", microseconds(0), "package p;\nclass Gone {}\n");
  TSourceSelection selection(false, "");
  selection.ExpandArgument(Full("src"));
  ASSERT_EQ(selection.Queue().size(), 2u);
  // Removed after the walk, so only CheckQueuedSources can notice it.
  fs::remove(gone);
  FakeConsole console;
  FakeJavaHost java;
  CheckQueuedSources(java, selection.Queue());
  EXPECT_EQ(selection.Queue(), TSortedFileList{kept});
  // The warning goes to standard error, and nothing reaches standard output.
  EXPECT_EQ(console.Errors, "tovikc: warning: " + gone + " is gone, left out of the compile\n");
  EXPECT_EQ(console.Output, "");
}

}  // namespace
}  // namespace tovik
