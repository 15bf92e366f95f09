/*
 * Tests TClassPath and its free helpers, each inside a scratch tree that ClassPathTest creates and
 * whose current directory it restores. Each test builds files with Make and names them through
 * Path, so expected strings carry the platform's delimiter. It then compares AsString with List of
 * the expected entries, newest first. Parameterized suites cover how AddClassRoot finds a root and
 * how ReadPackageName reads a source. The last tests set CLASSPATH and JARS_DIR to trace the order
 * of DefaultClassPath's sources, and clear them again afterwards.
 */
#include "runtime/class_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// Picks the expectations that differ where Windows compares file names without regard to case.
constexpr bool kWindows = kNativeStyle == TPathStyle::kWindows;

// Entries joined as a class path is written: ';' between them on Windows,
// ':' on POSIX.
std::string List(const StringList& entries) {
  // For {"a", "b"} this gives "a;b" on Windows and "a:b" on POSIX.
  return Join(entries, std::string(1, ListSeparator()));
}

// A scratch directory tree; the current directory is restored afterwards.
class ClassPathTest : public testing::Test {
 protected:
  // The current directory is saved here because several tests call SetCurrentDir, and without
  // TearDown that change would carry into later tests.
  void SetUp() override { saved_dir_ = GetCurrentDir(); }
  void TearDown() override { SetCurrentDir(saved_dir_); }
  // A path of the scratch tree as the platform writes it.
  std::string Path(const std::string& relative) const {
    // make_preferred turns the '/' of a relative name into '\' on Windows, so "lib/x.jar" matches
    // the form the class path stores.
    return (root_ / fs::path(relative).make_preferred()).string();
  }
  // Creates the parent directories, writes text (empty by default) and returns the file's native
  // path.
  std::string Make(const std::string& relative, const std::string& text = "") const {
    const fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }

  test_support::ScratchDir scratch_{"tovik_classpath"};
  // A reference into scratch_, which must be declared above it because members are initialized in
  // declaration order.
  const fs::path& root_ = scratch_.Path();
  std::string saved_dir_;
};

// Each AddEntry puts its entry in front, so adding a, b, c gives c, b, a. "a/" loses its trailing
// delimiter, equals a, and moves a to the front: a, c, b.
TEST_F(ClassPathTest, NewestEntryComesFirstAndAReAddedEntryMovesThere) {
  TClassPath path;
  for (const char* entry : {"a", "b", "c"}) path.AddEntry(Path(entry));
  EXPECT_EQ(path.AsString(), List({Path("c"), Path("b"), Path("a")}));
  path.AddEntry(Path("a/"));
  EXPECT_EQ(path.AsString(), List({Path("a"), Path("c"), Path("b")}));
  // File names are compared as the platform compares them: on Windows the
  // name in other case is the same entry, and takes its place.
  path.AddEntry(Path("A"));
  // On POSIX, "A" is a different name and becomes a fourth entry ahead of "a".
  EXPECT_EQ(path.AsString(), kWindows ? List({Path("A"), Path("c"), Path("b")})
                                      : List({Path("A"), Path("a"), Path("c"), Path("b")}));
}

TEST_F(ClassPathTest, EntriesAreFullPathsWithoutTrailingDelimiter) {
  // A root keeps its delimiter.
  const std::string root = kWindows ? "C:\\" : "/";
  TClassPath path;
  // Stored as root + "lib" with the delimiter removed.
  path.AddEntry(IncludeTrailingDelimiter(root + "lib"));
  // A root keeps its delimiter, and the empty entry on the next line adds nothing.
  path.AddEntry(root);
  path.AddEntry("");
  EXPECT_EQ(path.AsString(), List({root, root + "lib"}));
  // A class path with no entries gives the empty string.
  EXPECT_EQ(TClassPath().AsString(), "");
}

TEST_F(ClassPathTest, AddListKeepsTheListsOrderAheadAndSkipsEmptyPieces) {
  // Relative pieces of a list are resolved against the current directory, here the scratch root,
  // so "a" becomes Path("a").
  SetCurrentDir(root_.string());
  TClassPath path;
  path.AddEntry(Path("old"));
  // The empty piece between two separators adds no entry, while a and b keep their list order
  // ahead of the older entry.
  path.AddList(List({"a", "", "b"}));
  EXPECT_EQ(path.AsString(), List({Path("a"), Path("b"), Path("old")}));
}

// The pattern also takes the hidden file and the directory dir.jar, but not other.zip.
TEST_F(ClassPathTest, AddMatchingTakesEntriesOfAnyAttribute) {
  Make("lib/x.jar");
  Make("lib/.hidden.jar");
  fs::create_directories(root_ / "lib" / "dir.jar");
  Make("lib/other.zip");
  TClassPath path;
  path.AddMatching(IncludeTrailingDelimiter(Path("lib")), "*.jar");
  StringList entries = path.Entries();
  // Sorted, because the order in which the directory is listed is not fixed.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (StringList{Path("lib/.hidden.jar"), Path("lib/dir.jar"), Path("lib/x.jar")}));
  // A directory that does not exist adds nothing and raises nothing, so three entries remain.
  path.AddMatching(IncludeTrailingDelimiter(Path("missing")), "*.jar");
  EXPECT_EQ(path.Entries().size(), 3u);
}

// One case: the class name (dotted or slashed), the class file to create, and the root
// AddClassRoot should report.
struct ClassRootCase {
  const char* class_name;
  const char* file;
  const char* expected_root;  // relative to the scratch directory
};

class ClassRootTest : public ClassPathTest, public testing::WithParamInterface<ClassRootCase> {};

TEST_P(ClassRootTest, FindsTheRootThePackageImplies) {
  const ClassRootCase& c = GetParam();
  const std::string file = Make(c.file);
  TClassPath path;
  std::string root;
  // root receives the directory above the package path, ending in a delimiter.
  path.AddClassRoot(c.class_name, file, root);
  EXPECT_EQ(root, Path(c.expected_root));
  // The class path holds that root without its last character, the trailing delimiter.
  EXPECT_EQ(path.AsString(), Path(c.expected_root).substr(0, root.size() - 1));
}

// The third case matches com/foo where it ends the directory. The fourth shows "jy" is not taken
// as p. In the fifth the package does not end the directory, and "xcom" is no whole-name match for
// com, so the first match is src/com/foo and the root is xcom/foo/src/.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassRootTest,
    testing::Values(ClassRootCase{"com.foo.Main", "src/com/foo/Main.class", "src/"},
                    ClassRootCase{"com/foo/Main", "src/com/foo/Main.class", "src/"},
                    // The package path as whole directory names, where it ends
                    // the directory, else where it first occurs.
                    ClassRootCase{"com.foo.Main", "a/com/foo/b/com/foo/Main.class", "a/com/foo/b/"},
                    ClassRootCase{"p.M", "jy/p/M.class", "jy/"},
                    ClassRootCase{"com.foo.Main", "xcom/foo/src/com/foo/sub/Main.class",
                                  "xcom/foo/src/"}));

// other/ does not end in com/foo, so AddClassRoot raises.
TEST_F(ClassPathTest, AddClassRootRejectsAFileOffItsPackagePath) {
  const std::string file = Make("other/Main.class");
  TClassPath path;
  std::string root = "unchanged";
  try {
    path.AddClassRoot("com.foo.Main", file, root);
    FAIL() << "no exception";
  } catch (const EClasspathException& error) {
    // The message gives the expected relative path in native form, such as com\foo on Windows.
    EXPECT_EQ(error.Message(), "File " + file + " should be on relative path " +
                                   fs::path("com/foo").make_preferred().string());
  }
  // A failed call leaves root as it was.
  EXPECT_EQ(root, "unchanged");
  // The package path is compared as the platform compares file names.
  const std::string other_case = Make("SRC/COM/FOO/Main.class");
  // On Windows, SRC/COM/FOO matches com/foo and the root is SRC/. On POSIX the case differs, so it
  // raises.
  if constexpr (kWindows) {
    path.AddClassRoot("com.foo.Main", other_case, root);
    EXPECT_EQ(root, Path("SRC/"));
  } else {
    EXPECT_THROW(path.AddClassRoot("com.foo.Main", other_case, root), EClasspathException);
  }
}

// Whether the class's directory becomes the current one is the launch's
// decision, not the class path's.
TEST_F(ClassPathTest, AddClassRootOfTheDefaultPackageAddsTheDirectoryAndStaysWhereItIs) {
  const std::string file = Make("x/Main.class");
  TClassPath path;
  std::string root = "unchanged";
  path.AddClassRoot("Main", file, root);
  // A class without a package has no root to report: root is untouched, and the file's directory x
  // is added without its delimiter.
  EXPECT_EQ(root, "unchanged");
  EXPECT_EQ(path.AsString(), Path("x"));
  EXPECT_EQ(GetCurrentDir(), saved_dir_);
}

TEST_F(ClassPathTest, AddSourceRootReadsThePackageLine) {
  const std::string file = Make("src/com/foo/App.java", "package com.foo;\nclass App {}\n");
  TClassPath path;
  std::string root;
  // The package read from the line plus the file's stem gives the class name. The root is the
  // directory above com/foo.
  EXPECT_EQ(path.AddSourceRoot(file, root), "com.foo.App");
  EXPECT_EQ(root, Path("src/"));
}

// A source text and the package it should yield: ending in a dot, or empty when there is none.
struct PackageCase {
  const char* text;
  const char* package;
};

class ReadPackageNameTest : public ClassPathTest,
                            public testing::WithParamInterface<PackageCase> {};

TEST_P(ReadPackageNameTest, ReadsThePackageOutsideComments) {
  EXPECT_EQ(ReadPackageName(Make("A.java", GetParam().text)), GetParam().package);
}

// Covers a package line inside a block comment, which is ignored, line comments, comments around
// the name, a ';' on the next line, and sources without a package line, which give "".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadPackageNameTest,
    testing::Values(PackageCase{"/* header\npackage x;\n*/\npackage com.foo ;\nclass A {}\n",
                                "com.foo."},
                    PackageCase{"// package x;\npackage a.b; // trailing\n", "a.b."},
                    PackageCase{"/* one */ package p /* two */;\r\n", "p."},
                    PackageCase{"import java.util.*;\nclass A {}\n", ""},
                    PackageCase{"package com.foo\n;\nclass A {}\n", "com.foo."},
                    PackageCase{"", ""}));

TEST_F(ClassPathTest, ReadPackageNameOfAMissingFileRaises) {
  // A file that cannot be read raises rather than yielding no package.
  EXPECT_THROW(ReadPackageName(Path("missing.java")), Exception);
}

// The line and the block-comment state before StripComments, and both after it.
struct StripCase {
  const char* line;
  bool in_comment;
  const char* stripped;
  bool still_in_comment;
};

TEST(StripCommentsTest, RemovesBlockAndLineComments) {
  const StripCase cases[] = {
      {"a /* b */ c", false, "a  c", false},  {"a /* b", false, "a ", true},
      {"still comment", true, "", true},      {"end */ code // note", true, " code ", false},
      {"x // y /* z */", false, "x ", false}, {"/* a */ b /* c */ d", false, " b  d", false},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    bool in_comment = c.in_comment;
    // Edits line in place and updates in_comment, which carries block comments across the calls
    // for successive lines.
    StripComments(line, in_comment);
    EXPECT_EQ(line, c.stripped) << c.line;
    EXPECT_EQ(in_comment, c.still_in_comment) << c.line;
  }
}

// The worked example: a class file under /src launched from /work with
// CLASSPATH set and a runtime whose only archive is lib/rt.jar.
TEST_F(ClassPathTest, DefaultClassPathPutsTheRootFirstThenWorkClasspathAndRuntime) {
  // The runtime's only archive is jre/lib/rt.jar.
  const std::string class_file = Make("src/com/foo/Main.class");
  Make("jre/lib/rt.jar");
  fs::create_directories(root_ / "work");
  SetCurrentDir(Path("work"));
  SetEnv("CLASSPATH", Path("lib/a.jar"));
  // JARS_DIR is cleared so that no archive directory adds entries.
  SetEnv("JARS_DIR", "");

  // Found newest first: root src, then the current directory work, then CLASSPATH, then the
  // runtime's rt.jar.
  TClassPath path = DefaultClassPath(Path("jre"), "");
  std::string root;
  path.AddClassRoot("com.foo.Main", class_file, root);
  path.AddArchiveRoot(root);
  EXPECT_EQ(path.AsString(),
            List({Path("src"), Path("work"), Path("lib/a.jar"), Path("jre/lib/rt.jar")}));
  // Cleared because the environment outlives the test.
  SetEnv("CLASSPATH", "");
}

TEST_F(ClassPathTest, DefaultClassPathOrdersEverySource) {
  for (const char* file : {"jre/classes/x", "jre/lib/ext/e.jar", "jre/lib/ext/e.zip",
                           "jre/lib/l.jar", "jre/lib/l.zip", "jars/j.jar", "jars/.h.jar"}) {
    Make(file);
  }
  fs::create_directories(root_ / "jars" / "d.jar");
  fs::create_directories(root_ / "work");
  SetCurrentDir(Path("work"));
  SetEnv("JARS_DIR", Path("jars"));
  SetEnv("CLASSPATH", List({Path("cp1"), Path("cp2")}));
  EXPECT_EQ(DefaultClassPath(Path("jre"), List({Path("x1"), Path("x2")})).AsString(),
            List({Path("work"), Path("x1"), Path("x2"), Path("cp1"), Path("cp2"),
                  Path("jars/j.jar"), Path("jre/lib/l.zip"), Path("jre/lib/l.jar"),
                  Path("jre/lib/ext/e.zip"), Path("jre/lib/ext/e.jar"), Path("jre/classes")}));
  SetEnv("JARS_DIR", "");
  SetEnv("CLASSPATH", "");
}

TEST_F(ClassPathTest, AModularRuntimeAddsNoArchiveOfItsLib) {
  for (const char* file : {"jdk/lib/modules", "jdk/lib/src.zip", "jdk/lib/jrt-fs.jar"}) Make(file);
  fs::create_directories(root_ / "work");
  SetCurrentDir(Path("work"));
  SetEnv("JARS_DIR", "");
  // With lib/modules present, neither src.zip nor jrt-fs.jar is added, and only the current
  // directory remains.
  EXPECT_EQ(DefaultClassPath(Path("jdk"), "").AsString(), Path("work"));
}

// The archive itself comes first, then the archives beside it, then lib's, then libs' (zip before
// jar in each). skip.txt is not taken.
TEST_F(ClassPathTest, AddArchiveRootScansBesideTheRootThenLibThenLibs) {
  for (const char* file : {"r/app.jar", "r/a.zip", "r/lib/c.zip", "r/lib/d.jar", "r/libs/e.zip",
                           "r/libs/f.jar", "r/lib/skip.txt"}) {
    Make(file);
  }
  TClassPath path = DefaultClassPath(Path("nojre"), "");
  path.AddArchiveRoot(Path("r/app.jar"));
  const std::string joined = path.AsString();
  const std::string expected_start =
      List({Path("r/app.jar"), Path("r/a.zip"), Path("r/lib/c.zip"), Path("r/lib/d.jar"),
            Path("r/libs/e.zip"), Path("r/libs/f.jar"), ""});
  EXPECT_EQ(joined.substr(0, expected_start.size()), expected_start);
}

}  // namespace
}  // namespace tovik
