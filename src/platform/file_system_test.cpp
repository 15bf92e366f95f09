/*
 * Tests the platform file-system layer, each test in a fresh scratch directory. Files are set up
 * with std::filesystem, the function under test is called, and its result and the disk are checked
 * again with std::filesystem. Where platforms differ (case in masks, links, the hidden attribute,
 * the executable bit), kPosix chooses the expectation, and tests that need symbolic links skip on
 * Windows. Utf8 and Native convert between the UTF-8 strings the layer takes and std::filesystem
 * paths, so names outside the ANSI code pages reach the disk intact. Tests that change the current
 * directory, PATH or permissions set them back at the end.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/environment.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// Chosen at compile time, so each platform's expectations sit side by side in the same test.
constexpr bool kPosix = kNativeStyle == TPathStyle::kPosix;

// Each test gets its own scratch directory, so files from one test never show up in another's
// listing.
class FileSystemTest : public testing::Test {
 protected:
  // Creates any missing parent directories, then writes the relative name as the content; tests
  // such as the link test later compare the content against that name.
  std::string Make(const std::string& name) {
    const auto path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << name;
    return path.string();
  }
  // Ends in a delimiter so callers can append a name or a mask directly.
  std::string Dir() const { return IncludeTrailingDelimiter(dir_.string()); }

  test_support::ScratchDir scratch_{"tovik_fs"};
  // Must be declared after scratch_: members are built in declaration order, and this reference
  // binds to scratch_'s path.
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(FileSystemTest, FindEntriesMatchesTheMaskAndReportsAttributes) {
  Make("a.jar");
  Make(".hidden.jar");
  Make("b.zip");
  fs::create_directories(dir_ / "dir.jar");
  // The mask matches names only, so the directory "dir.jar" is listed and "b.zip" is not.
  auto found = FindEntries(Dir() + "*.jar");
  // Sorted because listing order is not fixed; ".hidden.jar" comes first because '.' sorts before
  // letters.
  std::sort(found.begin(), found.end(),
            [](const TFoundEntry& x, const TFoundEntry& y) { return x.name < y.name; });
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
  // Matching is case-sensitive on POSIX and not on Windows, so "*.JAR" finds 0 entries on POSIX
  // and all 3 on Windows.
  EXPECT_EQ(FindEntries(Dir() + "*.JAR").size(), kPosix ? 0u : 3u);
  // A directory that is not there gives an empty list, not an error.
  EXPECT_TRUE(FindEntries(Dir() + "nowhere" + PathDelimiter() + "*.jar").empty());
}

// The link flag is separate from the directory flag: to_sub is both a link and a directory,
// because the directory flag follows the link.
TEST_F(FileSystemTest, FindEntriesTellsALinkFromWhatItLeadsTo) {
  if constexpr (!kPosix) {
    GTEST_SKIP() << "links need privileges on Windows";
  }
  Make("sub/f.txt");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "to_sub");
  fs::create_symlink(dir_ / "sub/f.txt", dir_ / "to_f");
  // f.txt lies inside sub, so only the three top-level names are listed.
  auto found = FindEntries(Dir() + "*");
  std::sort(found.begin(), found.end(),
            [](const TFoundEntry& x, const TFoundEntry& y) { return x.name < y.name; });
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
  // Saved so the process's current directory can be set back at the end of the test.
  const std::string here = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(dir_.string()));
  // Read back after the change rather than built from dir_, so the expectations use the same
  // spelling of the directory that ExpandFileName sees.
  const std::string cwd = IncludeTrailingDelimiter(GetCurrentDir());
  const char delimiter = PathDelimiter();
  // x does not exist, so the ".." is resolved on the text alone: "x/../y" becomes cwd + "y".
  EXPECT_EQ(ExpandFileName("x/../y"), cwd + "y");
  // "." gives the directory itself without a trailing delimiter, whereas the next case keeps the
  // delimiter it was given.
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

// FileAge counts in nanoseconds; the two files are set 300 ms apart.
TEST_F(FileSystemTest, FileAgeHasSubSecondResolution) {
  const std::string file = Make("f.txt");
  const auto set = fs::file_time_type::clock::now();
  fs::last_write_time(file, set);
  const auto later = set + std::chrono::milliseconds(300);
  const std::string other = Make("g.txt");
  fs::last_write_time(other, later);
  // Reads the times back to see whether the library kept the 300 ms before anything is asserted
  // about FileAge.
  if (fs::last_write_time(other) - fs::last_write_time(file) != later - set) {
    GTEST_SKIP() << "this C++ library sets file times only to the second";
  }
  ASSERT_TRUE(FileAge(file) && FileAge(other));
  // 300 ms is 300'000'000 ns.
  EXPECT_EQ(*FileAge(other) - *FileAge(file), 300'000'000);
  EXPECT_FALSE(FileAge(Dir() + "none"));
}

TEST_F(FileSystemTest, FileIdentityIsTheSameThroughEveryPathToTheDirectory) {
  const std::string file = Make("sub/f.txt");
  const auto sub = GetFileIdentity(Dir() + "sub");
  ASSERT_TRUE(sub);
  // Going to sub, back up with "..", and into sub again must give the same identity as the direct
  // path.
  EXPECT_EQ(GetFileIdentity(Dir() + "sub" + PathDelimiter() + ".." + PathDelimiter() + "sub"), sub);
  EXPECT_NE(GetFileIdentity(Dir()), sub);
  EXPECT_NE(GetFileIdentity(file), sub);
  EXPECT_FALSE(GetFileIdentity(Dir() + "none"));
  EXPECT_FALSE(GetFileIdentity(""));
  if constexpr (kPosix) {
    fs::create_directory_symlink(dir_ / "sub", dir_ / "link");
    // A link to sub has sub's identity, so links are followed.
    EXPECT_EQ(GetFileIdentity(Dir() + "link"), sub);
  }
}

TEST_F(FileSystemTest, RemoveFileDeletesFilesOnly) {
  const std::string file = Make("gone.txt");
  fs::create_directories(dir_ / "kept");
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(fs::exists(file));
  // The second call fails because the file is already gone.
  EXPECT_FALSE(RemoveFile(file));
  // A directory is refused and left in place.
  EXPECT_FALSE(RemoveFile(Dir() + "kept"));
  EXPECT_TRUE(fs::is_directory(dir_ / "kept"));
}

TEST_F(FileSystemTest, CopyFileToHonoursFailIfExists) {
  const std::string from = Make("from.txt");
  const std::string to = Dir() + "to.txt";
  // With fail_if_exists set, the first copy succeeds and the second is refused; with it clear, the
  // target is overwritten.
  EXPECT_TRUE(CopyFileTo(from, to, true));
  EXPECT_FALSE(CopyFileTo(from, to, true));
  EXPECT_TRUE(CopyFileTo(from, to, false));
  EXPECT_FALSE(CopyFileTo(Dir() + "none", to, false));
}

// Names outside the ANSI code pages, which reach the file system on Windows
// only through the wide calls.
constexpr char kWideName[] = "\xC3\xA9 \xD0\x96";  // "é Ж"

// The UTF-8 text of a path, and the path of a UTF-8 text.
std::string Utf8(const fs::path& path) {
  // u8string holds char8_t; the bytes are copied unchanged into a std::string.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
fs::path Native(const std::string& utf8) {
  // Builds the path from UTF-8 bytes, so on Windows the name does not go through the ANSI code
  // page.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Content(const std::string& path) {
  std::ostringstream text;
  // Binary mode, so a "\r\n" written comes back unchanged.
  text << std::ifstream(Native(path), std::ios::binary).rdbuf();
  return text.str();
}

// Sorted names of the directory's entries; tests compare them against a list to show that no
// temporary file was left behind.
StringList Names(const fs::path& dir) {
  StringList names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// The same path is written four times in turn: created, made longer, made shorter (no old bytes
// may remain), then emptied.
TEST_F(FileSystemTest, WriteFileAtomicallyReplacesTheContentAndLeavesNoTemporary) {
  const std::string path = JoinPath(Utf8(dir_), {std::string(kWideName) + ".txt"});
  const struct {
    const char* name;
    const char* text;
  } writes[] = {{"a new file", "first\n"},
                {"a longer text", "second, longer\r\n"},
                {"a shorter one", "3"},
                {"nothing", ""}};
  for (const auto& write : writes) {
    SCOPED_TRACE(write.name);
    EXPECT_TRUE(WriteFileAtomically(path, write.text));
    EXPECT_EQ(Content(path), write.text);
    // Only the target is in the directory, so the temporary file beside it did not remain.
    EXPECT_EQ(Names(dir_), StringList{ExtractFileName(path)});
  }
}

TEST_F(FileSystemTest, WriteFileAtomicallyFailsWithoutTouchingWhatIsThere) {
  fs::create_directories(dir_ / "taken");
  const std::string in_missing_dir = JoinPath(Utf8(dir_), {"missing", "f.txt"});
  // The parent directory is missing, so this fails.
  EXPECT_FALSE(WriteFileAtomically(in_missing_dir, "text"));
  // The target is a directory; it must survive, and no temporary file may be left beside it.
  EXPECT_FALSE(WriteFileAtomically(Utf8(dir_ / "taken"), "text"));
  EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
  EXPECT_EQ(Names(dir_), StringList{"taken"});
}

TEST_F(FileSystemTest, WriteFileAtomicallyKeepsALinkAndThePermissions) {
  if constexpr (!kPosix) {
    GTEST_SKIP() << "links need privileges on Windows";
  }
  const std::string target = Make("real.txt");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(target, dir_ / "link.txt");
  // Writing through the link changes the file it points to and keeps the link itself a link.
  EXPECT_TRUE(WriteFileAtomically(Utf8(dir_ / "link.txt"), "through the link"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(Content(target), "through the link");
  // The target keeps its owner-only read/write mode after its content is replaced.
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Names(dir_), (StringList{"link.txt", "real.txt"}));
}

TEST_F(FileSystemTest, ForceDirectoriesMakesTheMissingParents) {
  const std::string deep = JoinPath(Utf8(dir_), {kWideName, "b", "c"});
  // Makes three levels at once, the first with a non-ASCII name.
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(fs::is_directory(Native(deep)));
  // A directory that already exists counts as success, with or without a trailing delimiter.
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(ForceDirectories(IncludeTrailingDelimiter(deep)));
  const std::string file = Make("file");
  // A file in the way, or below a file, fails; so does an empty path.
  EXPECT_FALSE(ForceDirectories(file));
  EXPECT_FALSE(ForceDirectories(JoinPath(file, {"below"})));
  EXPECT_FALSE(ForceDirectories(""));
}

// A file the process may not write (as a VM leaves its archives) is still
// the tools' to remove, on Windows as on POSIX.
TEST_F(FileSystemTest, ReadOnlyFilesAreRemovedToo) {
  const std::string file = Make("tree/read-only.txt");
  const std::string alone = Make("read-only.txt");
  // Clears every write bit on both files, the one inside the tree and the one alone.
  for (const std::string& path : {file, alone}) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  EXPECT_TRUE(RemoveFile(alone));
  EXPECT_FALSE(fs::exists(alone));
  EXPECT_TRUE(RemoveTree(Dir() + "tree"));
  EXPECT_FALSE(fs::exists(dir_ / "tree"));
}

TEST_F(FileSystemTest, RenameFileReplacesInOneStepAndCreateNewDirectoryOnlyOnce) {
  const std::string from = Make("from.txt");
  const std::string to = Make("to.txt");
  // Gives from.txt new content, so the rename can be seen to bring it to to.txt.
  std::ofstream(from) << "new";
  EXPECT_TRUE(RenameFile(from, to));
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(ReadFileText(to), "new");
  EXPECT_FALSE(RenameFile(from, to)) << "nothing to rename";
  // CreateNewDirectory fails when the directory is already there, so only one of several callers
  // succeeds; it also fails when the parent is missing.
  EXPECT_TRUE(CreateNewDirectory(Dir() + "lock"));
  EXPECT_FALSE(CreateNewDirectory(Dir() + "lock")) << "a second maker fails";
  EXPECT_FALSE(CreateNewDirectory(Dir() + "missing/lock"));
}

TEST_F(FileSystemTest, RemoveEmptyDirectoryRemovesOnlyAnEmptyDirectory) {
  const std::string empty = JoinPath(Utf8(dir_), {kWideName});
  fs::create_directories(Native(empty));
  const std::string file = Make("full/f.txt");
  // The directory with the non-ASCII name is empty, so it goes; a second call fails because it is
  // gone.
  EXPECT_TRUE(RemoveEmptyDirectory(empty));
  EXPECT_FALSE(fs::exists(Native(empty)));
  EXPECT_FALSE(RemoveEmptyDirectory(empty));
  // A directory with a file in it, and a plain file, are both refused, and the file stays.
  EXPECT_FALSE(RemoveEmptyDirectory(Utf8(dir_ / "full")));
  EXPECT_FALSE(RemoveEmptyDirectory(file));
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(FileSystemTest, IsEmptyDirectoryCountsEveryEntryButTheDotEntries) {
  fs::create_directories(dir_ / "empty");
  const std::string wide = JoinPath(Utf8(dir_), {kWideName});
  fs::create_directories(Native(wide));
  std::ofstream(Native(JoinPath(wide, {"a.txt"}))) << "a";
  Make("dotfile/.hidden");
  fs::create_directories(dir_ / "subdirectory" / "inner");
  Make("file.txt");
  const struct {
    std::string path;
    bool empty;
  } cases[] = {
      {"empty", true},         {kWideName, false}, {"dotfile", false},
      {"subdirectory", false}, {"missing", true},  {"file.txt", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsEmptyDirectory(Dir() + c.path), c.empty) << c.path;
}

TEST_F(FileSystemTest, RemoveTreeRemovesNestedContent) {
  const std::string tree = JoinPath(Utf8(dir_), {kWideName});
  fs::create_directories(Native(JoinPath(tree, {"a", "b", "empty"})));
  std::ofstream(Native(JoinPath(tree, {"a", "b", kWideName}))) << "deep";
  std::ofstream(Native(JoinPath(tree, {"top.txt"}))) << "top";
  // Removes nested directories, an empty one and files with non-ASCII names in one call.
  EXPECT_TRUE(RemoveTree(tree));
  EXPECT_FALSE(fs::exists(Native(tree)));
  // A path that is not there counts as removed, and a single file is removed as a tree.
  EXPECT_TRUE(RemoveTree(tree)) << "a tree that is not there is removed";
  const std::string file = Make("single.txt");
  EXPECT_TRUE(RemoveTree(file));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileSystemTest, RemoveTreeDoesNotFollowALinkOutOfTheTree) {
  if constexpr (!kPosix) {
    GTEST_SKIP() << "links need privileges on Windows";
  }
  const std::string outside_file = Make("outside/kept.txt");
  fs::create_directories(dir_ / "tree");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "tree" / "to_dir");
  fs::create_symlink(outside_file, dir_ / "tree" / "to_file");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "top_link");
  // Removes a tree holding links to a directory and a file, and then a top-level link to a
  // directory.
  EXPECT_TRUE(RemoveTree(Utf8(dir_ / "tree")));
  EXPECT_TRUE(RemoveTree(Utf8(dir_ / "top_link")));
  // symlink_status does not follow links, so even a dangling link would still count as present
  // here.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "tree")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "top_link")));
  // The content is the name Make wrote, so the file outside the tree is untouched.
  EXPECT_EQ(Content(outside_file), "outside/kept.txt");
}

TEST_F(FileSystemTest, RemoveTreeSaysWhenSomethingStays) {
  const std::string kept = Make("locked/kept.txt");
  // What keeps a file: on Windows a handle open without delete sharing, on
  // POSIX a directory that may not be written to (except by root).
  std::ifstream open_file;
  if constexpr (kPosix) {
    // Read and search only, so the entries inside cannot be deleted by an ordinary user.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // If a file can still be created there, this user is not held back by the mode; the mode is
    // restored before skipping.
    if (std::ofstream(dir_ / "locked" / "probe")) {
      fs::permissions(dir_ / "locked", fs::perms::owner_all);
      GTEST_SKIP() << "this user may change any directory";
    }
  } else {
    open_file.open(kept);
  }
  EXPECT_FALSE(RemoveTree(Utf8(dir_ / "locked")));
  EXPECT_TRUE(fs::exists(kept));
  // Restores the mode so the scratch directory can be removed afterwards.
  fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

TEST_F(FileSystemTest, FileSizeIsThatOfARegularFile) {
  const std::string path = JoinPath(Utf8(dir_), {kWideName});
  std::ofstream(Native(path), std::ios::binary) << std::string(70000, 'x');
  EXPECT_EQ(FileSize(path), 70000);
  // A directory and a missing path both have no size.
  EXPECT_EQ(FileSize(Utf8(dir_)), std::nullopt);
  EXPECT_EQ(FileSize(Dir() + "none"), std::nullopt);
}

TEST_F(FileSystemTest, TouchFileMakesTheFileNew) {
  const std::string path = JoinPath(Utf8(dir_), {kWideName});
  std::ofstream(Native(path)) << "old";
  // Sets the write time back 48 hours so the touch must move it forward by far more than any clock
  // noise.
  fs::last_write_time(Native(path), fs::file_time_type::clock::now() - std::chrono::hours(48));
  const auto before = FileAge(path);
  EXPECT_TRUE(TouchFile(path));
  const auto after = FileAge(path);
  ASSERT_TRUE(before && after);
  // 47 hours in nanoseconds is 169,200,000,000,000; only the time changes, not the content.
  EXPECT_GT(*after - *before, 47LL * 3600 * 1'000'000'000);
  EXPECT_EQ(Content(path), "old");
  EXPECT_FALSE(TouchFile(Dir() + "none"));
}

TEST_F(FileSystemTest, CanonicalPathResolvesDotsAndLinks) {
  const std::string file = JoinPath(Utf8(dir_), {kWideName});
  fs::create_directories(dir_ / "sub");
  std::ofstream(Native(file)) << "x";
  const char d = PathDelimiter();
  // "sub\..\.\name" resolves to the file itself; a trailing delimiter is dropped.
  EXPECT_EQ(CanonicalPath(Dir() + "sub" + d + ".." + d + "." + d + kWideName), file);
  EXPECT_EQ(CanonicalPath(Dir() + "sub" + d), Utf8(dir_ / "sub"));
  // A missing path or an empty one gives an empty string.
  EXPECT_EQ(CanonicalPath(Dir() + "none"), "");
  EXPECT_EQ(CanonicalPath(""), "");
  if constexpr (kPosix) {
    fs::create_directory_symlink(dir_ / "sub", dir_ / "link");
    // The link resolves to the directory it points to.
    EXPECT_EQ(CanonicalPath(Dir() + "link"), Utf8(dir_ / "sub"));
  }
}

TEST_F(FileSystemTest, FindProgramOnPathTakesTheFirstRunnableFileAlongThePath) {
  // Make creates both files without the executable bit; only the late one gets owner_exec just
  // below.
  const std::string early = Make("early/tool"), late = Make("late/tool");
  fs::create_directory(dir_ / "empty");
  fs::permissions(late, fs::perms::owner_exec, fs::perm_options::add);
  const std::string saved = GetEnv("PATH");
  const std::string list(1, ListSeparator());
  // The empty directory comes first, so the search has to move past a directory with no match.
  SetEnv("PATH", (dir_ / "empty").string() + list + (dir_ / "early").string() + list +
                     (dir_ / "late").string());
  // On POSIX a file that may not be run is passed over.
  const std::string first_runnable = fs::path(kPosix ? late : early).make_preferred().string();
  EXPECT_EQ(FindProgramOnPath("tool"), first_runnable);
  EXPECT_EQ(FindProgramOnPath("missing"), "");
  // Restores PATH for the tests that follow.
  SetEnv("PATH", saved);
}

TEST(ProgramPathTest, NamesThisExecutable) {
  // The extension is stripped, so the expected name is the same with or without ".exe".
  EXPECT_EQ(ChangeFileExt(ExtractFileName(ProgramPath()), ""), "platform_test");
}

}  // namespace
}  // namespace tovik
