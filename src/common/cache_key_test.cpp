/*
 * Checks that the cache key changes with each input it covers. Also checks that a runtime's
 * identity is its home, a '|', and a hash of its release file, worked out separately for each
 * home. The files are made in a scratch directory.
 */
#include "common/cache_key.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test_support::WriteText;

// CacheKey takes the runtime as plain text, so any fixed string serves here.
constexpr char kRuntime[] = "/usr/lib/jvm/java-17|0123";

// The key changes with everything what the cache keeps depends on.
TEST(CacheKeyTest, HoldsRuntimeClassPathArchivesAndOptions) {
  const test_support::ScratchDir dir;
  const std::string lib = (dir.Path() / "lib").string();
  const std::string jar = (dir.Path() / "lib/some.jar").string();
  fs::create_directories(lib);
  WriteText(jar, "PK-one");
  const StringList path = {lib, jar};
  const std::string key = CacheKey(kRuntime, path, {});
  EXPECT_EQ(CacheKey(kRuntime, path, {}), key);
  EXPECT_NE(CacheKey("other|0123", path, {}), key);
  // The entries are hashed line by line in order, so swapping two entries changes the key.
  EXPECT_NE(CacheKey(kRuntime, {jar, lib}, {}), key) << "the order";
  EXPECT_NE(CacheKey(kRuntime, {lib}, {}), key);
  EXPECT_NE(CacheKey(kRuntime, path, {"--enable-preview"}), key);
  const auto time = fs::last_write_time(jar);
  // The size and the restored modified time match the old file's, so of the stamp's fields only
  // the changed time is left to tell the new archive apart.
  WriteText(jar, "PK-two");  // the same size and time
  fs::last_write_time(jar, time);
  EXPECT_NE(CacheKey(kRuntime, path, {}), key) << "an archive replaced";
}

// Each home keeps its own identity, also once the first is known.
TEST(CacheKeyTest, RuntimeIdentityIsTheHomeAndItsReleaseFile) {
  const test_support::ScratchDir dir;
  const std::string homes[] = {(dir.Path() / "jdk-17").string(), (dir.Path() / "jdk-21").string(),
                               (dir.Path() / "bare").string()};
  for (const std::string& home : homes) fs::create_directories(home);
  WriteText(fs::path(homes[0]) / "release", "JAVA_VERSION=\"17\"\n");
  WriteText(fs::path(homes[1]) / "release", "JAVA_VERSION=\"21\"\n");
  const std::string first = CacheRuntimeIdentity(homes[0]);
  EXPECT_TRUE(first.starts_with(homes[0] + "|")) << first;
  // Anything longer than the home and its '|' is the hash of the release file.
  EXPECT_GT(first.size(), homes[0].size() + 1) << "the release file's hash";
  // The second call is answered from CacheRuntimeIdentity's static map without reading the file
  // again.
  EXPECT_EQ(CacheRuntimeIdentity(homes[0]), first);
  const std::string second = CacheRuntimeIdentity(homes[1]);
  EXPECT_TRUE(second.starts_with(homes[1] + "|")) << second;
  EXPECT_NE(second.substr(homes[1].size()), first.substr(homes[0].size())) << "another release";
  // The bare home has no release file, so the failed read leaves the part after '|' empty.
  EXPECT_EQ(CacheRuntimeIdentity(homes[2]), homes[2] + "|");
}

}  // namespace
}  // namespace tovik
