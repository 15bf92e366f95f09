/*
 * Tests class path wildcard expansion against files made in a scratch directory. Path gives a
 * file's native name, Make writes a one-byte file with its parents, and Sorted removes any
 * dependence on listing order.
 */
#include "runtime/class_path_wildcard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/path.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

constexpr bool kWindows = kNativeStyle == TPathStyle::kWindows;

class ClassPathWildcardTest : public testing::Test {
 protected:
  std::string Path(const std::string& relative) const {
    return (scratch_.Path() / fs::path(relative).make_preferred()).string();
  }
  void Make(const std::string& relative) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream(Path(relative)) << "x";
  }
  StringList Sorted(StringList list) const {
    std::sort(list.begin(), list.end());
    return list;
  }

  test_support::ScratchDir scratch_{"tovik_wildcard"};
};

TEST_F(ClassPathWildcardTest, AWildcardStandsForTheDirectorysJarsOnly) {
  // Hidden .hidden.jar counts, but notes.txt, old.zip and sub/deep.jar do not: the wildcard looks
  // at one directory only.
  for (const char* name : {"lib/a.jar", "lib/B.JAR", "lib/.hidden.jar", "lib/notes.txt",
                           "lib/old.zip", "lib/sub/deep.jar"}) {
    Make(name);
  }
  StringList expected = {Path("lib/a.jar"), Path("lib/B.JAR"), Path("lib/.hidden.jar")};
  // Where names keep their case, java takes ".jar" and ".JAR" but not ".Jar";
  // where they do not, any case is an archive.
  Make("lib/mixed.Jar");
  // Windows ignores case, so mixed.Jar is an archive there too.
  if (kWindows) expected.push_back(Path("lib/mixed.Jar"));
  EXPECT_EQ(Sorted(ExpandClassPathWildcard(IncludeTrailingDelimiter(Path("lib")) + "*")),
            Sorted(expected));
}

TEST_F(ClassPathWildcardTest, WhatIsNoWildcardOrMatchesNothingStaysAsWritten) {
  Make("empty/readme.txt");
  Make("literal/*");  // a file named "*" is that file, as java takes it
  const std::string delimiter(1, PathDelimiter());
  // In turn: no delimiter before '*', '*' not last, a directory without jars, a missing directory,
  // a real file named "*", and a plain name.
  for (const std::string& entry :
       {Path("lib") + "*", Path("lib/a*.jar"), Path("empty") + delimiter + "*",
        Path("missing") + delimiter + "*", Path("literal") + delimiter + "*",
        std::string("a.jar")}) {
    EXPECT_EQ(ExpandClassPathWildcard(entry), StringList{entry}) << entry;
  }
}

TEST_F(ClassPathWildcardTest, AListKeepsItsOrderAroundTheExpandedEntries) {
  Make("lib/only.jar");
  const std::string separator(1, ListSeparator());
  const std::string list =
      Join({"first", IncludeTrailingDelimiter(Path("lib")) + "*", "", "last"}, separator);
  EXPECT_EQ(ExpandClassPathWildcards(list),
            Join({"first", Path("lib/only.jar"), "", "last"}, separator));
  // A list without '*' comes back unchanged.
  EXPECT_EQ(ExpandClassPathWildcards("a" + separator + "b"), "a" + separator + "b");
}

}  // namespace
}  // namespace tovik
