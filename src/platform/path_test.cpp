/*
 * Tests the path helpers under both path styles. Each call names its style, so Windows and POSIX
 * rules are both checked on any host. A parameterized suite passes each PathCase through the four
 * Extract functions. Plain tests cover trailing delimiters, absolute paths, name comparison,
 * masks, joining and extensions.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// One input path with its style, and the four pieces expected from it: the directory with its
// delimiter, the directory without it, the last component, and that component's extension.
struct PathCase {
  TPathStyle style;
  const char* path;
  const char* file_path;
  const char* file_dir;
  const char* file_name;
  const char* file_ext;
};

class PathSplitTest : public testing::TestWithParam<PathCase> {};

// All four functions see the same case, so the table also pins how they agree: for "C:\run.jar"
// both directory forms are "C:\", because a root keeps its delimiter.
TEST_P(PathSplitTest, SplitsIntoDirectoryNameAndExtension) {
  const PathCase& c = GetParam();
  EXPECT_EQ(ExtractFilePath(c.path, c.style), c.file_path);
  EXPECT_EQ(ExtractFileDir(c.path, c.style), c.file_dir);
  EXPECT_EQ(ExtractFileName(c.path, c.style), c.file_name);
  EXPECT_EQ(ExtractFileExt(c.path, c.style), c.file_ext);
}

constexpr auto kWin = TPathStyle::kWindows;
constexpr auto kPosix = TPathStyle::kPosix;

// Under POSIX a backslash is an ordinary character, so "a\b.c" has no directory. A dot inside a
// directory name, as in "dir.x\name" or "a.b/c", never yields an extension. A lone trailing dot,
// as in "Hello.", is itself the extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathSplitTest,
    testing::Values(
        PathCase{kWin, R"(C:\app\run.jar)", R"(C:\app\)", R"(C:\app)", "run.jar", ".jar"},
        PathCase{kWin, R"(C:\run.jar)", R"(C:\)", R"(C:\)", "run.jar", ".jar"},
        PathCase{kWin, R"(C:run.jar)", "C:", "C:", "run.jar", ".jar"},
        PathCase{kWin, R"(dir.x\name)", R"(dir.x\)", "dir.x", "name", ""},
        PathCase{kWin, "Hello.", "", "", "Hello.", "."},
        PathCase{kPosix, "/src/com/App.class", "/src/com/", "/src/com", "App.class", ".class"},
        PathCase{kPosix, "/App", "/", "/", "App", ""},
        PathCase{kPosix, R"(a\b.c)", "", "", R"(a\b.c)", ".c"},
        PathCase{kPosix, "a.b/c", "a.b/", "a.b", "c", ""}));

// Removing the delimiter from a root such as "C:\" or "/" would change what it names, so roots
// keep it. The Include form adds a delimiter only when one is missing.
TEST(PathTest, TrailingDelimiterKeepsRoots) {
  EXPECT_EQ(ExcludeTrailingDelimiter(R"(C:\lib\)", kWin), R"(C:\lib)");
  EXPECT_EQ(ExcludeTrailingDelimiter(R"(C:\)", kWin), R"(C:\)");
  EXPECT_EQ(ExcludeTrailingDelimiter("/lib/", kPosix), "/lib");
  EXPECT_EQ(ExcludeTrailingDelimiter("/", kPosix), "/");
  EXPECT_EQ(IncludeTrailingDelimiter(R"(C:\out)", kWin), R"(C:\out\)");
  EXPECT_EQ(IncludeTrailingDelimiter(R"(C:\out\)", kWin), R"(C:\out\)");
  EXPECT_EQ(IncludeTrailingDelimiter("/out", kPosix), "/out/");
}

// Under Windows a path is absolute only with a drive letter plus either slash, or a leading "\\".
// The drive-relative "C:cache", the root-relative "\cache" and "/home" all count as relative.
TEST(PathTest, AbsolutePathsAreRootedByTheStyleRule) {
  EXPECT_TRUE(IsAbsolutePath("/home/me/.cache", kPosix));
  EXPECT_FALSE(IsAbsolutePath("cache", kPosix));
  EXPECT_FALSE(IsAbsolutePath("./cache", kPosix));
  EXPECT_FALSE(IsAbsolutePath("", kPosix));
  EXPECT_TRUE(IsAbsolutePath(R"(C:\Users)", kWin));
  EXPECT_TRUE(IsAbsolutePath("c:/Users", kWin));
  EXPECT_TRUE(IsAbsolutePath(R"(\\server\share)", kWin));
  EXPECT_FALSE(IsAbsolutePath("C:cache", kWin));
  EXPECT_FALSE(IsAbsolutePath(R"(\cache)", kWin));
  EXPECT_FALSE(IsAbsolutePath("/home", kWin));
}

// Windows compares without case and POSIX byte by byte. "COM\FOO" is found at offset 7 of
// "C:\SRC\COM\FOO". Under POSIX, 'a' (97) sorts after 'B' (66).
TEST(PathTest, FileNamesCompareByTheStyleRule) {
  EXPECT_TRUE(SameFileName(R"(C:\Lib)", R"(c:\lib)", kWin));
  EXPECT_FALSE(SameFileName("/Lib", "/lib", kPosix));
  EXPECT_EQ(FindFileName(R"(C:\SRC\COM\FOO)", R"(com\foo)", kWin), 7u);
  EXPECT_EQ(FindFileName("/SRC/COM/FOO", "com/foo", kPosix), std::string::npos);
  EXPECT_LT(CompareFileNames("a", "B", kWin), 0);
  EXPECT_GT(CompareFileNames("a", "B", kPosix), 0);
}

TEST(PathTest, MasksKnowOnlyStarAndQuestionMark) {
  struct Case {
    const char* name;
    const char* mask;
    bool posix;
    bool windows;
  };
  // Brackets are literal, "*" also matches an empty name, and "?" needs exactly one character. For
  // "abcbc" against "a*bc", the star has to cover "bc" so that the final "bc" still matches.
  const Case cases[] = {
      {"a.jar", "*.jar", true, true},
      {"a.JAR", "*.jar", false, true},
      {".h.jar", "*.jar", true, true},
      {"a.jarx", "*.jar", false, false},
      {"jpython-1.1", "jpython*", true, true},
      {"x", "?", true, true},
      {"", "*", true, true},
      {"", "?", false, false},
      {"a[1].java", "a[1].java", true, true},
      {"a1.java", "a[1].java", false, false},
      {"abcbc", "a*bc", true, true},
      {"ab", "a*b*", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask, kPosix), c.posix) << c.name << " " << c.mask;
    EXPECT_EQ(MatchesMask(c.name, c.mask, kWin), c.windows) << c.name << " " << c.mask;
  }
}

TEST(PathTest, JoinPathPutsOneDelimiterBeforeEachPart) {
  struct Case {
    const char* dir;
    std::initializer_list<std::string_view> parts;
    TPathStyle style;
    const char* joined;
  };
  // An empty dir still gets a delimiter before the first part. A dir that already ends in either
  // slash gets no second one, and an empty parts list returns dir unchanged.
  const Case cases[] = {
      {"C:\\jdk", {"bin", "java.exe"}, kWin, "C:\\jdk\\bin\\java.exe"},
      {"C:\\", {"jdk"}, kWin, "C:\\jdk"},
      {"C:/jdk/", {"lib"}, kWin, "C:/jdk/lib"},
      {"", {"bin", "classic", "jvm.dll"}, kWin, "\\bin\\classic\\jvm.dll"},
      {"/usr/lib/jvm", {"*"}, kPosix, "/usr/lib/jvm/*"},
      {"/", {"release"}, kPosix, "/release"},
      {"/opt/jdk/", {"lib", "server", "libjvm.so"}, kPosix, "/opt/jdk/lib/server/libjvm.so"},
      {"/opt", {}, kPosix, "/opt"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.dir, c.parts, c.style), c.joined) << c.dir;
}

// The dot in "dir.x" is left alone; only the last component's extension is replaced or added.
TEST(PathTest, ChangeFileExtReplacesOnlyTheLastComponentsExtension) {
  EXPECT_EQ(ChangeFileExt("dir.x/App.java", ".class", kPosix), "dir.x/App.class");
  EXPECT_EQ(ChangeFileExt("dir.x/App", ".class", kPosix), "dir.x/App.class");
}

TEST(PathTest, WithExtensionAddsTheExtensionUnlessItIsThereExactly) {
  // The extension is compared with case, so "Hello.CLASS" gets ".class" appended. A lone trailing
  // dot is completed rather than doubled, and "a.b" keeps ".b" in front of the new extension.
  const std::pair<const char*, const char*> cases[] = {
      {"Hello", "Hello.class"},
      {"Hello.", "Hello.class"},
      {"Hello.class", "Hello.class"},
      {"Hello.CLASS", "Hello.CLASS.class"},
      {"a.b", "a.b.class"},
      {"dir.x/name", "dir.x/name.class"},
      {"com.acme.App", "com.acme.App.class"},
  };
  for (const auto& [name, forced] : cases) {
    EXPECT_EQ(WithExtension(name, ".class", TPathStyle::kPosix), forced) << name;
  }
  EXPECT_EQ(WithExtension(R"(dir.x
ame)",
                          ".class", TPathStyle::kWindows),
            R"(dir.x
ame.class)");
}

}  // namespace
}  // namespace tovik
