/*
 * Runs the system registry on a real key. On POSIX it only checks that nothing opens. On Windows
 * it writes two values to a new subkey, reads them back through another spelling of the path, then
 * deletes the whole tree.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "platform/path.h"

namespace tovik {
namespace {

const char* const kKey = "\\SOFTWARE\\Tovik registry test";

// The system's registry: Win32's (under Wine in CI), which keeps keys and
// values; POSIX has none, so every key fails to open.
TEST(SystemRegistryTest, KeysAreMadeReadAndDeletedWithTheirSubkeys) {
  TRegistry& registry = SystemRegistry();
  if (kNativeStyle == TPathStyle::kPosix) {
    EXPECT_FALSE(registry.Exists());
    EXPECT_EQ(registry.OpenKey(TRegistryRoot::kLocalMachine, kKey, true), nullptr);
    EXPECT_TRUE(registry.DeleteKey(TRegistryRoot::kLocalMachine, kKey));
    return;
  }
  ASSERT_TRUE(registry.Exists());
  // Deleting first clears anything left by an earlier run, and it succeeds when nothing is there.
  ASSERT_TRUE(registry.DeleteKey(TRegistryRoot::kLocalMachine, kKey));
  EXPECT_EQ(registry.OpenKey(TRegistryRoot::kLocalMachine, kKey, false), nullptr);
  {
    const auto key =
        registry.OpenKey(TRegistryRoot::kLocalMachine, std::string(kKey) + "\\sub", true);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->WriteString("RuntimeLib", "C:\\caf\xc3\xa9\\jvm.dll"));
    EXPECT_TRUE(key->WriteString("", "default"));
  }
  {
    // kKey + 1 drops the leading backslash, and "SUB" differs in case from "sub". Reaching the
    // same key both ways shows that either path form works and that key names ignore case, as the
    // lowercase value name does below.
    const auto key =
        registry.OpenKey(TRegistryRoot::kLocalMachine, std::string(kKey + 1) + "\\SUB", false);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->ValueExists("runtimelib"));
    EXPECT_FALSE(key->ValueExists("JavaHome"));
    EXPECT_EQ(key->ReadString("RuntimeLib"), "C:\\caf\xc3\xa9\\jvm.dll");
    EXPECT_EQ(key->ReadString(""), "default");
    EXPECT_EQ(key->ReadString("JavaHome"), "");
  }
  EXPECT_TRUE(registry.DeleteKey(TRegistryRoot::kLocalMachine, kKey));
  EXPECT_EQ(registry.OpenKey(TRegistryRoot::kLocalMachine, kKey, false), nullptr);
  // Deleting a key that is already gone still reports success.
  EXPECT_TRUE(registry.DeleteKey(TRegistryRoot::kLocalMachine, kKey));
}

}  // namespace
}  // namespace tovik
