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
#include "support/scratch_dir.h"
#include "testing/fake_console.h"
#include "testing/fake_java_host.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

constexpr char kSource[] = "class Greeter {}\npublic class Hello {}\n";

class SourceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    SetHasConsole(true);
    previous_dir_ = fs::current_path();
    previous_cache_ = GetEnv("XDG_CACHE_HOME");
    fs::current_path(dir_.Path());
    SetEnv("XDG_CACHE_HOME", (dir_.Path() / "cache").string());
    std::ofstream(dir_.Path() / "Hello.java", std::ios::binary) << kSource;
  }
  void TearDown() override {
    fs::current_path(previous_dir_);
    SetEnv("XDG_CACHE_HOME", previous_cache_);
  }

  int Run(const StringList& args) {
    StringList command_line = {"tovik"};
    command_line.insert(command_line.end(), args.begin(), args.end());
    const TLaunchArguments parsed = ParseLaunchArguments(command_line);
    return RunSourceFile(parsed.Target, parsed, java_);
  }
  // Hello.java's entry, named by its full path in the launcher's own form.
  std::string EntryDir() const {
    return TSourceCache(TSourceCache::UserCacheDir())
        .EntryDir(ExpandFileName("Hello.java"), CacheRuntimeIdentity(java_.JavaHome()));
  }
  // The entry a compile of Hello.java leaves, as the class loader class
  // writes it; returns its class directory.
  std::string StoreEntry() const {
    const fs::path class_dir = fs::path(EntryDir()) / "classes-1";
    fs::create_directories(class_dir);
    std::ofstream(class_dir / "Greeter.class", std::ios::binary) << "c";
    const std::string source = ExpandFileName("Hello.java");
    const TCacheEntry entry{CacheRuntimeIdentity(java_.JavaHome()),
                            "Greeter",
                            "classes-1",
                            {{"Greeter.class", 1}},
                            {{source, static_cast<std::int64_t>(std::string(kSource).size()),
                              *FileAge(source), ContentHash(kSource)}}};
    std::ofstream(fs::path(EntryDir()) / "entry", std::ios::binary) << FormatCacheEntry(entry);
    return class_dir.string();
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
}

TEST_F(SourceFileTest, AHitRunsTheCachedMainClassWithItsClassesFirst) {
  const std::string class_dir = StoreEntry();
  EXPECT_EQ(Run({"-q", "Hello.java", "x"}), 0);
  EXPECT_EQ(java_.RanClasses, StringList{"Greeter"});
  EXPECT_EQ(java_.LastArgs, StringList{"x"});
  ASSERT_FALSE(java_.ClassPath.empty());
  EXPECT_EQ(java_.ClassPath.back(), class_dir) << "the class directory is not first";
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

}  // namespace
}  // namespace tovik
