#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/environment.h"
#include "platform/path.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

constexpr bool kPosix = kNativeStyle == PathStyle::kPosix;

class FileSystemTest : public testing::Test {
 protected:
  std::string Make(const std::string& name) {
    const auto path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << name;
    return path.string();
  }
  std::string Dir() const { return IncludeTrailingDelimiter(dir_.string()); }

  test_support::ScratchDir scratch_{"tovik_fs"};
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(FileSystemTest, FindEntriesMatchesTheMaskAndReportsAttributes) {
  Make("a.jar");
  Make(".hidden.jar");
  Make("b.zip");
  fs::create_directories(dir_ / "dir.jar");
  auto found = FindEntries(Dir() + "*.jar");
  std::sort(found.begin(), found.end(),
            [](const FoundEntry& x, const FoundEntry& y) { return x.name < y.name; });
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, ".hidden.jar");
  // On Windows hidden is an attribute of its own, not a matter of the name.
  if constexpr (kPosix) {
    EXPECT_TRUE(found[0].hidden);
  }
  EXPECT_EQ(found[1].name, "a.jar");
  EXPECT_TRUE(found[1].IsOrdinaryFile());
  EXPECT_EQ(found[2].name, "dir.jar");
  EXPECT_TRUE(found[2].directory);
  EXPECT_FALSE(found[2].IsOrdinaryFile());
  EXPECT_EQ(FindEntries(Dir() + "*.JAR").size(), kPosix ? 0u : 3u);
  EXPECT_TRUE(FindEntries(Dir() + "nowhere" + PathDelimiter() + "*.jar").empty());
}

TEST_F(FileSystemTest, FindEntriesTellsALinkFromWhatItLeadsTo) {
  if constexpr (!kPosix) {
    GTEST_SKIP() << "links need privileges on Windows";
  }
  Make("sub/f.txt");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "to_sub");
  fs::create_symlink(dir_ / "sub/f.txt", dir_ / "to_f");
  auto found = FindEntries(Dir() + "*");
  std::sort(found.begin(), found.end(),
            [](const FoundEntry& x, const FoundEntry& y) { return x.name < y.name; });
  ASSERT_EQ(found.size(), 3u);
  const struct {
    const char* name;
    bool directory;
    bool link;
  } expected[] = {{"sub", true, false}, {"to_f", false, true}, {"to_sub", true, true}};
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(found[i].name, expected[i].name);
    EXPECT_EQ(found[i].directory, expected[i].directory);
    EXPECT_EQ(found[i].link, expected[i].link);
  }
}

TEST_F(FileSystemTest, ExpandFileNameResolvesRelativeAndDotParts) {
  const std::string here = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(dir_.string()));
  const std::string cwd = IncludeTrailingDelimiter(GetCurrentDir());
  const char delimiter = PathDelimiter();
  EXPECT_EQ(ExpandFileName("x/../y"), cwd + "y");
  EXPECT_EQ(ExpandFileName("."), ExcludeTrailingDelimiter(cwd));
  EXPECT_EQ(ExpandFileName(std::string("lib") + delimiter), cwd + "lib" + delimiter);
  EXPECT_EQ(ExpandFileName(kPosix ? "/a/./b/../c" : R"(C:\a\.\b\..\c)"),
            kPosix ? "/a/c" : R"(C:\a\c)");
  EXPECT_EQ(ExpandFileName(""), "");
  SetCurrentDir(here);
}

TEST_F(FileSystemTest, ExistenceTellsFilesFromDirectories) {
  const std::string file = Make("f.txt");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_TRUE(DirectoryExists(dir_.string()));
  EXPECT_FALSE(FileExists(dir_.string()));
  EXPECT_FALSE(FileExists(Dir() + "none"));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(FileSystemTest, FileAgeHasSubSecondResolution) {
  const std::string file = Make("f.txt");
  const auto set = fs::file_time_type::clock::now();
  fs::last_write_time(file, set);
  const auto later = set + std::chrono::milliseconds(300);
  const std::string other = Make("g.txt");
  fs::last_write_time(other, later);
  if (fs::last_write_time(other) - fs::last_write_time(file) != later - set) {
    GTEST_SKIP() << "this C++ library sets file times only to the second";
  }
  ASSERT_TRUE(FileAge(file) && FileAge(other));
  EXPECT_EQ(*FileAge(other) - *FileAge(file), 300'000'000);
  EXPECT_FALSE(FileAge(Dir() + "none"));
}

TEST_F(FileSystemTest, FileIdentityIsTheSameThroughEveryPathToTheDirectory) {
  const std::string file = Make("sub/f.txt");
  const auto sub = GetFileIdentity(Dir() + "sub");
  ASSERT_TRUE(sub);
  EXPECT_EQ(GetFileIdentity(Dir() + "sub" + PathDelimiter() + ".." + PathDelimiter() + "sub"), sub);
  EXPECT_NE(GetFileIdentity(Dir()), sub);
  EXPECT_NE(GetFileIdentity(file), sub);
  EXPECT_FALSE(GetFileIdentity(Dir() + "none"));
  EXPECT_FALSE(GetFileIdentity(""));
  if constexpr (kPosix) {
    fs::create_directory_symlink(dir_ / "sub", dir_ / "link");
    EXPECT_EQ(GetFileIdentity(Dir() + "link"), sub);
  }
}

TEST_F(FileSystemTest, RemoveFileDeletesFilesOnly) {
  const std::string file = Make("gone.txt");
  fs::create_directories(dir_ / "kept");
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(RemoveFile(file));
  EXPECT_FALSE(RemoveFile(Dir() + "kept"));
  EXPECT_TRUE(fs::is_directory(dir_ / "kept"));
}

TEST_F(FileSystemTest, CopyFileToHonoursFailIfExists) {
  const std::string from = Make("from.txt");
  const std::string to = Dir() + "to.txt";
  EXPECT_TRUE(CopyFileTo(from, to, true));
  EXPECT_FALSE(CopyFileTo(from, to, true));
  EXPECT_TRUE(CopyFileTo(from, to, false));
  EXPECT_FALSE(CopyFileTo(Dir() + "none", to, false));
}

TEST_F(FileSystemTest, FindProgramOnPathTakesTheFirstRunnableFileAlongThePath) {
  const std::string early = Make("early/tool"), late = Make("late/tool");
  fs::create_directory(dir_ / "empty");
  fs::permissions(late, fs::perms::owner_exec, fs::perm_options::add);
  const std::string saved = GetEnv("PATH");
  const std::string list(1, ListSeparator());
  SetEnv("PATH", (dir_ / "empty").string() + list + (dir_ / "early").string() + list +
                     (dir_ / "late").string());
  // On POSIX a file that may not be run is passed over.
  const std::string first_runnable = fs::path(kPosix ? late : early).make_preferred().string();
  EXPECT_EQ(FindProgramOnPath("tool"), first_runnable);
  EXPECT_EQ(FindProgramOnPath("missing"), "");
  SetEnv("PATH", saved);
}

TEST(ProgramPathTest, NamesThisExecutable) {
  EXPECT_EQ(ChangeFileExt(ExtractFileName(ProgramPath()), ""), "platform_test");
}

}  // namespace
}  // namespace tovik
