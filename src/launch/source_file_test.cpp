// A source file's launch on a fake runtime: the class loader class on a miss,
// the cached classes run directly on a hit, and the cache emptied on request.
#include "launch/source_file.h"
#include "common/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "launch/launch_texts.h"
#include "launch/source_cache.h"
#include "platform/content_hash.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"
#include "testing/fake_console.h"
#include "testing/fake_java_host.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test_support::WriteText;

constexpr char kSource[] = "class Greeter {}\npublic class Hello {}\n";

class SourceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    SetHasConsole(true);
    previous_dir_ = fs::current_path();
    previous_cache_ = GetEnv("XDG_CACHE_HOME");
    fs::current_path(dir_.Path());
    SetEnv("XDG_CACHE_HOME", (dir_.Path() / "cache").string());
    WriteText(dir_.Path() / "Hello.java", kSource);
  }
  void TearDown() override {
    fs::current_path(previous_dir_);
    SetEnv("XDG_CACHE_HOME", previous_cache_);
  }

  int Run(const StringList& args) {
    StringList command_line = {"tovik"};
    command_line.insert(command_line.end(), args.begin(), args.end());
    const TLaunchArguments parsed = ParseLaunchArguments(command_line);
    return RunSourceFile(parsed.Target, parsed, java_, false);
  }
  // Hello.java's entry, named by its full path in the launcher's own form.
  std::string EntryDir() const {
    return TSourceCache(TSourceCache::UserCacheDir())
        .EntryDir(ExpandFileName("Hello.java"), CacheRuntimeIdentity(java_.JavaHome()));
  }
  // The key of a launch of Hello.java on the fake runtime with nothing but
  // the source's roots on the class path.
  std::string Key(const StringList& compiler_options = {}) const {
    return CacheKey(CacheRuntimeIdentity(java_.JavaHome()), {"source root ", "archive root "},
                    compiler_options);
  }
  // The entry a compile of Hello.java leaves, as the class loader class
  // writes it; returns its class archive.
  std::string StoreEntry() const {
    const fs::path archive = fs::path(EntryDir()) / "classes-1.jar";
    WriteText(archive, "c");
    const std::string source = ExpandFileName("Hello.java");
    const TFileStamp stamp = *GetFileStamp(source);
    const TCacheEntry entry{
        CacheRuntimeIdentity(java_.JavaHome()),
        Key(),
        "Greeter",
        "classes-1.jar",
        1,
        {{"Greeter.class", 1}, {"util/Text.class", 1}},
        {{source, stamp.size, stamp.modified, stamp.changed, ContentHash(kSource)}}};
    WriteText(fs::path(EntryDir()) / "entry", FormatCacheEntry(entry));
    return archive.string();
  }
  bool HasProperty(const std::string& property) {
    const StringList& properties = java_.VMOptions().Properties();
    return std::find(properties.begin(), properties.end(), property) != properties.end();
  }

  test_support::ScratchDir dir_;
  fs::path previous_dir_;
  std::string previous_cache_;
  FakeConsole console_;
  FakeJavaHost java_;
};

TEST_F(SourceFileTest, AMissRunsTheClassLoaderWhichIsToldTheEntryToWrite) {
  EXPECT_EQ(Run({"-q", "Hello.java", "x"}), 0);
  EXPECT_EQ(java_.RanClasses, StringList{kClassLoaderClassName});
  EXPECT_EQ(java_.LastArgs, (StringList{"Hello", ".", "x"}));
  EXPECT_TRUE(HasProperty(std::string(kSourceNameProperty) + "=Hello.java"));
  EXPECT_TRUE(HasProperty(std::string(kCacheEntryProperty) + "=" + EntryDir()));
  EXPECT_TRUE(HasProperty(std::string(kCacheRuntimeProperty) + "=" +
                          CacheRuntimeIdentity(java_.JavaHome())));
  EXPECT_TRUE(HasProperty(std::string(kCacheKeyProperty) + "=" + Key()));
  EXPECT_TRUE(HasProperty(std::string(kCompilerOptionsProperty) + "="));
}

TEST_F(SourceFileTest, ThePreviewOptionReachesTheCompilerAndTheKey) {
  EXPECT_EQ(Run({"-q", "--enable-preview", "Hello.java"}), 0);
  EXPECT_TRUE(HasProperty(std::string(kCompilerOptionsProperty) + "=--enable-preview"));
  EXPECT_TRUE(HasProperty(std::string(kCacheKeyProperty) + "=" + Key({"--enable-preview"})));
}

// The source's class path is a class file's: its root, then the archives
// beside it and in lib and libs, then what the command line adds.
// java compiles a file alone when it is a script named with --source (a
// name that does not end in ".java") or when its package does not match its
// directories: the class loader class gets the file's path and no root, no
// package root goes on the class path, and the current directory stays.
// --source reaches the compiler in every case.
TEST_F(SourceFileTest, AFileJavaCompilesAloneHasNoPackageRoot) {
  WriteText("script", "#!/usr/bin/env -S tovik --source 17\nclass S {}\n");
  WriteText("right/Mis.java", "package wrong;\npublic class Mis {}\n");
  struct Row {
    StringList arguments;
    StringList loader_args;
    StringList class_path;
    std::string compiler_options;
  };
  const Row rows[] = {
      {{"--source", "17", "script", "x"}, {ExpandFileName("script"), "", "x"}, {}, "--source 17"},
      {{"right/Mis.java", "x"}, {ExpandFileName("right/Mis.java"), "", "x"}, {}, ""},
      {{"--source=17", "Hello.java", "x"},
       {"Hello", ".", "x"},
       {"source root ", "archive root "},
       "--source 17"},
  };
  const fs::path dir = fs::current_path();
  for (const Row& row : rows) {
    FakeJavaHost java;
    StringList command_line = {"tovik", "-q"};
    command_line.insert(command_line.end(), row.arguments.begin(), row.arguments.end());
    const TLaunchArguments parsed = ParseLaunchArguments(command_line);
    const std::string context = Join(row.arguments, " ");
    EXPECT_EQ(RunSourceFile(parsed.Target, parsed, java, false), 0) << context;
    EXPECT_EQ(java.LastArgs, row.loader_args) << context;
    EXPECT_EQ(java.ClassPath, row.class_path) << context;
    const StringList& properties = java.VMOptions().Properties();
    EXPECT_NE(std::find(properties.begin(), properties.end(),
                        std::string(kCompilerOptionsProperty) + "=" + row.compiler_options),
              properties.end())
        << context;
    EXPECT_EQ(fs::current_path(), dir) << context;
  }
}

TEST_F(SourceFileTest, TheSourceHasTheClassPathOfAClassFile) {
  EXPECT_EQ(Run({"-q", "-cp", "x.jar", "Hello.java"}), 0);
  EXPECT_EQ(java_.ClassPath, (StringList{"source root ", "archive root ", "list x.jar"}));
}

TEST_F(SourceFileTest, AnEntryCompiledWithAnotherClassPathOrOptionIsAMiss) {
  StoreEntry();
  EXPECT_EQ(Run({"-q", "-cp", "x.jar", "Hello.java"}), 0);
  EXPECT_EQ(java_.RanClasses, StringList{kClassLoaderClassName});
  FakeJavaHost preview;
  StringList command_line = {"tovik", "-q", "--enable-preview", "Hello.java"};
  const TLaunchArguments parsed = ParseLaunchArguments(command_line);
  EXPECT_EQ(RunSourceFile(parsed.Target, parsed, preview, false), 0);
  EXPECT_EQ(preview.RanClasses, StringList{kClassLoaderClassName});
}

TEST_F(SourceFileTest, AHitRunsTheCachedMainClassWithItsClassesFirst) {
  const std::string archive = StoreEntry();
  EXPECT_EQ(Run({"-q", "Hello.java", "x"}), 0);
  EXPECT_EQ(java_.RanClasses, StringList{"Greeter"});
  EXPECT_EQ(java_.LastArgs, StringList{"x"});
  ASSERT_FALSE(java_.ClassPath.empty());
  EXPECT_EQ(java_.ClassPath.back(), archive) << "the class archive is not first";
  EXPECT_TRUE(java_.VMOptions().Properties().empty()) << "the class loader's properties were set";
}

TEST_F(SourceFileTest, AHitWhoseMainThrowsFails) {
  StoreEntry();
  java_.Runs["Greeter"] = FakeJavaHost::Run::kThrows;
  EXPECT_EQ(Run({"-q", "Hello.java"}), 1);
}

TEST_F(SourceFileTest, CachedClassesThatCannotBeRunAreReportedAndForgotten) {
  StoreEntry();
  java_.Runs["Greeter"] = FakeJavaHost::Run::kClassNotFound;
  EXPECT_EQ(Run({"-q", "Hello.java"}), 1);
  EXPECT_EQ(console_.Output, Join(CachedClassesNotRun("Greeter"), "\n") + "\n");
  EXPECT_EQ(Run({"-q", "Hello.java"}), 0);
  EXPECT_EQ(java_.RanClasses, (StringList{"Greeter", kClassLoaderClassName}));
}

// A class of the entry that the VM refuses ends the run as a damaged main
// class does; an error about any other class is the program's own.
TEST_F(SourceFileTest, AnEntryClassTheVMRefusesDropsTheEntry) {
  struct Case {
    const char* error;
    bool drops;
  };
  const Case cases[] = {
      {"java.lang.ClassFormatError: Incompatible magic value 0 in class file util/Text", true},
      {"java.lang.ClassFormatError: Truncated class file util/Text.class", true},
      {"java.lang.VerifyError: Bad type on operand stack in util.Text.run()V", true},
      {"java.lang.UnsupportedClassVersionError: Greeter has been compiled by a more recent "
       "version",
       true},
      {"java.lang.NoClassDefFoundError: util/Text", true},
      {"java.lang.NoClassDefFoundError: Could not initialize class util.Text", false},
      {"java.lang.NoClassDefFoundError: org/other/Lib", false},
      {"java.lang.ClassFormatError: Incompatible magic value 0 in class file util/TextX", false},
      {"java.lang.AbstractMethodError: util/Text.run()V", false},
  };
  for (const Case& c : cases) {
    StoreEntry();
    FakeConsole console;
    FakeJavaHost java;
    java.Runs["Greeter"] = FakeJavaHost::Run::kLinkageError;
    java.LinkageError = c.error;
    const TLaunchArguments parsed = ParseLaunchArguments({"tovik", "-q", "Hello.java"});
    EXPECT_EQ(RunSourceFile(parsed.Target, parsed, java, false), 1) << c.error;
    EXPECT_EQ(console.Output, c.drops ? Join(CachedClassesNotRun("Greeter"), "\n") + "\n" : "")
        << c.error;
    EXPECT_EQ(fs::exists(fs::path(EntryDir()) / "entry"), !c.drops) << c.error;
  }
}

TEST_F(SourceFileTest, ARelativeCacheHomeIsIgnored) {
  if (kNativeStyle == TPathStyle::kWindows) GTEST_SKIP() << "the cache is in LOCALAPPDATA there";
  SetEnv("XDG_CACHE_HOME", "relative/cache");
  const std::string home = GetEnv("HOME");
  SetEnv("HOME", dir_.Path().string());
  const std::string cache = TSourceCache::UserCacheDir();
  SetEnv("HOME", home);
  EXPECT_EQ(cache, (dir_.Path() / ".cache/tovik/classes").string());
}

TEST_F(SourceFileTest, ClearingEmptiesTheCacheAndSaysSoUnlessQuiet) {
  StoreEntry();
  const std::string cache = TSourceCache::UserCacheDir();
  EXPECT_EQ(ClearSourceCache(false), 0);
  EXPECT_FALSE(fs::exists(cache));
  EXPECT_EQ(console_.Output, SourceCacheCleared(cache) + "\n");
  StoreEntry();
  EXPECT_EQ(ClearSourceCache(true), 0);
  EXPECT_FALSE(fs::exists(cache));
  EXPECT_EQ(console_.Output, SourceCacheCleared(cache) + "\n");
}

// An entry whose archive a running program holds open is left on Windows:
// the clear names it, says the cache was not emptied and fails.
TEST_F(SourceFileTest, ClearingNamesAnEntryInUse) {
  const std::string archive = StoreEntry();
  std::ifstream open_archive(archive, std::ios::binary);
  ASSERT_TRUE(open_archive.is_open());
  const std::string cache = TSourceCache::UserCacheDir();
  if (kNativeStyle == TPathStyle::kWindows) {
    EXPECT_EQ(ClearSourceCache(true), 1);
    EXPECT_EQ(console_.Output,
              SourceCacheEntryKept(EntryDir()) + "\n" + SourceCacheNotCleared(cache) + "\n");
  } else {
    EXPECT_EQ(ClearSourceCache(false), 0);
    EXPECT_EQ(console_.Output, SourceCacheCleared(cache) + "\n");
  }
}

}  // namespace
}  // namespace tovik
