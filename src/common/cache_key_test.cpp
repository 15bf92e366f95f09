#include "common/cache_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

constexpr char kRuntime[] = "/usr/lib/jvm/java-17|0123";

// The key changes with everything what the cache keeps depends on.
TEST(CacheKeyTest, HoldsRuntimeClassPathArchivesAndOptions) {
  const test_support::ScratchDir dir;
  const std::string lib = (dir.Path() / "lib").string();
  const std::string jar = (dir.Path() / "lib/some.jar").string();
  fs::create_directories(lib);
  std::ofstream(jar, std::ios::binary) << "PK-one";
  const StringList path = {lib, jar};
  const std::string key = CacheKey(kRuntime, path, {});
  EXPECT_EQ(CacheKey(kRuntime, path, {}), key);
  EXPECT_NE(CacheKey("other|0123", path, {}), key);
  EXPECT_NE(CacheKey(kRuntime, {jar, lib}, {}), key) << "the order";
  EXPECT_NE(CacheKey(kRuntime, {lib}, {}), key);
  EXPECT_NE(CacheKey(kRuntime, path, {"--enable-preview"}), key);
  const auto time = fs::last_write_time(jar);
  std::ofstream(jar, std::ios::binary) << "PK-two";  // the same size and time
  fs::last_write_time(jar, time);
  EXPECT_NE(CacheKey(kRuntime, path, {}), key) << "an archive replaced";
}

}  // namespace
}  // namespace tovik
