/*
 * Tests how Explorer commands are registered and unregistered under HKEY_CLASSES_ROOT. The fixture
 * swaps a FakeRegistry in before each test and takes it out after. Tests outside the fixture hook
 * up their own RefusingRegistry and unhook it before checking. Each case runs
 * RegisterExplorerCommands or UnregisterExplorerCommands, then reads key defaults back to check
 * which keys exist and what they hold. FakeDialogs captures the messages setup shows, so the error
 * paths can be checked word for word.
 */
#include "setup/explorer_commands.h"

#include <gtest/gtest.h>

#include <optional>

#include "testing/fake_dialogs.h"
#include "testing/fake_registry.h"

namespace tovik {
namespace {

constexpr char kWindowsDirectory[] = "C:\\WINDOWS";
constexpr char kJava2Key[] = "java_class_file\\shell\\launch_with_Java_2_VM";
constexpr char kJava11Key[] = "java_class_file\\shell\\launch_with_Sun_Java_1.1_VM";
constexpr char kMicrosoftKey[] = "java_class_file\\shell\\launch_with_Microsoft_VM";
// The expected commands: the Windows directory joined with tovikw.exe and the quoted file
// argument, with no option for Java 2, -1 for Java 1.1 and -m for the Microsoft VM.
constexpr char kJava2Command[] = "C:\\WINDOWS\\tovikw.exe \"%1\"";
constexpr char kJava11Command[] = "C:\\WINDOWS\\tovikw.exe -1 \"%1\"";
constexpr char kMicrosoftCommand[] = "C:\\WINDOWS\\tovikw.exe -m \"%1\"";

// The default value of a key under HKEY_CLASSES_ROOT; none when the key is
// missing.
std::optional<std::string> DefaultValue(TRegistry& registry, const std::string& path) {
  // With create false, a missing key reads as nullopt instead of being made by the check itself.
  const auto key = registry.OpenKey(TRegistryRoot::kClassesRoot, path, false);
  if (!key) return std::nullopt;
  return key->ReadString("");
}

class ExplorerCommandsTest : public testing::Test {
 protected:
  // Every fixture test writes into registry_ and reads it back, and TearDown unhooks it before the
  // member is destroyed.
  void SetUp() override { SetRegistryForTesting(&registry_); }
  void TearDown() override { SetRegistryForTesting(nullptr); }

  std::optional<std::string> Default(const std::string& path) {
    return DefaultValue(registry_, path);
  }

  FakeRegistry registry_;
};

TEST_F(ExplorerCommandsTest, WritesOneCommandPerInstalledKindAndTheFirstIsTheDefault) {
  const struct {
    const char* name;
    TInstalledRuntimes runtimes;
    const char* default_verb;
  } cases[] = {
      {"Java 2 only", {.HasJava2 = true}, "launch_with_Java_2_VM"},
      {"Java 1.1 only", {.HasJava11 = true}, "launch_with_Sun_Java_1.1_VM"},
      {"Microsoft only", {.HasMicrosoftVM = true}, "launch_with_Microsoft_VM"},
      {"all three", {true, true, true}, "launch_with_Java_2_VM"},
      {"none", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning a fresh fake keeps the same object that SetUp hooked up, so each case starts from
    // an empty registry without hooking it up again.
    registry_ = FakeRegistry();
    ASSERT_TRUE(RegisterExplorerCommands(kWindowsDirectory, c.runtimes));

    EXPECT_EQ(Default(".class"), "java_class_file");
    EXPECT_EQ(Default("java_class_file"), "java class");
    // The shell default is the first installed verb in the order Java 2, Java 1.1, Microsoft, so
    // all three gives the Java 2 verb. With none installed the shell key still exists, and its
    // default reads as "" rather than nullopt.
    EXPECT_EQ(Default("java_class_file\\shell"), c.default_verb);
    // The open command always runs tovikw with no option, even when only Java 1.1 or the Microsoft
    // VM is installed.
    EXPECT_EQ(Default("java_class_file\\shell\\open\\command"), kJava2Command);
    EXPECT_EQ(Default("Folder\\shell\\compile_java"), "Recompile Java Source");
    EXPECT_EQ(Default("Folder\\shell\\compile_java\\command"), "tovikc.exe -p -v \"%1\"");
    const struct {
      bool installed;
      const char* key;
      const char* display_name;
      const char* command;
    } verbs[] = {
        {c.runtimes.HasJava2, kJava2Key, "launch with Java 2 VM", kJava2Command},
        {c.runtimes.HasJava11, kJava11Key, "launch with Sun Java 1.1 VM", kJava11Command},
        {c.runtimes.HasMicrosoftVM, kMicrosoftKey, "launch with Microsoft VM", kMicrosoftCommand},
    };
    for (const auto& verb : verbs) {
      const std::string command_key = std::string(verb.key) + "\\command";
      if (verb.installed) {
        EXPECT_EQ(Default(verb.key), verb.display_name);
        EXPECT_EQ(Default(command_key), verb.command);
      } else {
        // A runtime that is not installed leaves no verb key at all, not just an empty one.
        EXPECT_EQ(Default(verb.key), std::nullopt);
      }
    }
  }
}

// An existing ".class" association keeps its type name and description. Its shell default and open
// command are overwritten with ours, and java_class_file is never created.
TEST_F(ExplorerCommandsTest, AnExistingAssociationKeepsItsTypeAndGetsOurCommands) {
  registry_.SetValue(TRegistryRoot::kClassesRoot, ".class", "", "JavaClass");
  registry_.SetValue(TRegistryRoot::kClassesRoot, "JavaClass", "", "Compiled Java");
  registry_.SetValue(TRegistryRoot::kClassesRoot, "JavaClass\\shell", "", "run");
  registry_.SetValue(TRegistryRoot::kClassesRoot, "JavaClass\\shell\\open\\command", "",
                     "other.exe %1");

  ASSERT_TRUE(RegisterExplorerCommands(kWindowsDirectory, {.HasJava11 = true}));

  EXPECT_EQ(Default(".class"), "JavaClass");
  EXPECT_EQ(Default("JavaClass"), "Compiled Java");
  EXPECT_EQ(Default("JavaClass\\shell"), "launch_with_Sun_Java_1.1_VM");
  EXPECT_EQ(Default("JavaClass\\shell\\open\\command"), kJava2Command);
  EXPECT_EQ(Default("JavaClass\\shell\\launch_with_Sun_Java_1.1_VM\\command"), kJava11Command);
  EXPECT_EQ(Default("java_class_file"), std::nullopt);
}

TEST_F(ExplorerCommandsTest, UnregisteringTakesBackAnAssociationSetupMade) {
  ASSERT_TRUE(RegisterExplorerCommands(kWindowsDirectory, {true, true, true}));
  // Setup made both ".class" and java_class_file here, so unregistering removes them with every
  // verb and the folder command.
  ASSERT_TRUE(UnregisterExplorerCommands(kWindowsDirectory));
  for (const char* path : {".class", "java_class_file", "java_class_file\\shell", kJava2Key,
                           kJava11Key, kMicrosoftKey, "java_class_file\\shell\\open\\command",
                           "Folder\\shell\\compile_java", "Folder\\shell\\compile_java\\command"}) {
    EXPECT_EQ(Default(path), std::nullopt) << path;
  }
  // A second run finds only missing keys, and a missing key is not a failure.
  EXPECT_TRUE(UnregisterExplorerCommands(kWindowsDirectory)) << "nothing left to remove";
}

TEST_F(ExplorerCommandsTest, UnregisteringLeavesAnAssociationThatWasThereBefore) {
  registry_.SetValue(TRegistryRoot::kClassesRoot, ".class", "", "JavaClass");
  registry_.SetValue(TRegistryRoot::kClassesRoot, "JavaClass", "", "Compiled Java");
  registry_.SetValue(TRegistryRoot::kClassesRoot, "JavaClass\\shell\\edit\\command", "",
                     "edit.exe %1");
  ASSERT_TRUE(RegisterExplorerCommands(kWindowsDirectory, {true, true, true}));
  ASSERT_TRUE(UnregisterExplorerCommands(kWindowsDirectory));

  EXPECT_EQ(Default(".class"), "JavaClass");
  EXPECT_EQ(Default("JavaClass"), "Compiled Java");
  // The shell key survives because the edit verb below it belongs to the earlier association; its
  // default reads as "".
  EXPECT_EQ(Default("JavaClass\\shell"), "");
  EXPECT_EQ(Default("JavaClass\\shell\\edit\\command"), "edit.exe %1");
  for (const char* verb : {"launch_with_Java_2_VM", "launch_with_Sun_Java_1.1_VM",
                           "launch_with_Microsoft_VM", "open"}) {
    EXPECT_EQ(Default(std::string("JavaClass\\shell\\") + verb), std::nullopt) << verb;
  }
  EXPECT_EQ(Default("Folder\\shell\\compile_java"), std::nullopt);
}

// A program that associates ".class" after setup keeps its association.
TEST_F(ExplorerCommandsTest, UnregisteringLeavesAnAssociationMadeAfterSetup) {
  // ".class" is pointed at another type after registering, so the new association is left alone
  // while java_class_file, which setup made, still goes.
  ASSERT_TRUE(RegisterExplorerCommands(kWindowsDirectory, {.HasJava2 = true}));
  registry_.SetValue(TRegistryRoot::kClassesRoot, ".class", "", "OtherApp.Class");
  registry_.SetValue(TRegistryRoot::kClassesRoot, "OtherApp.Class\\shell\\open\\command", "",
                     "other.exe %1");
  ASSERT_TRUE(UnregisterExplorerCommands(kWindowsDirectory));

  EXPECT_EQ(Default(".class"), "OtherApp.Class");
  EXPECT_EQ(Default("OtherApp.Class\\shell\\open\\command"), "other.exe %1");
  EXPECT_EQ(Default("java_class_file"), std::nullopt);
  EXPECT_EQ(Default("Folder\\shell\\compile_java"), std::nullopt);
}

// A registry in which one key can neither be opened nor created.
class RefusingRegistry : public FakeRegistry {
 public:
  explicit RefusingRegistry(std::string refused) : refused_(std::move(refused)) {}

  std::unique_ptr<TRegistryKey> OpenKey(TRegistryRoot root, const std::string& path,
                                       bool create) override {
    // Only the exact path is refused, with or without one leading backslash, whatever the create
    // flag, so a key below a refused one can still be opened.
    if ((path.starts_with('\\') ? path.substr(1) : path) == refused_) return nullptr;
    return FakeRegistry::OpenKey(root, path, create);
  }

 private:
  std::string refused_;
};

TEST(ExplorerCommandsWithoutClassKeyTest, RegistersNothingAndSaysSo) {
  // Without ".class" nothing is written: checking "shell" and "\shell\open\command" covers
  // commands that would otherwise have landed directly below the root.
  RefusingRegistry registry(".class");
  SetRegistryForTesting(&registry);
  FakeDialogs dialogs;
  EXPECT_FALSE(RegisterExplorerCommands(kWindowsDirectory, {true, true, true}));
  SetRegistryForTesting(nullptr);
  EXPECT_EQ(dialogs.Shown, StringList{"Tovik setup error: The registry key "
                                      "HKEY_CLASSES_ROOT\\.class can neither be opened nor "
                                      "created, so no Explorer commands were registered."});
  for (const char* path :
       {"shell", "\\shell\\open\\command", "java_class_file", "Folder\\shell\\compile_java"}) {
    EXPECT_EQ(DefaultValue(registry, path), std::nullopt) << path;
  }
}

// Any other key that cannot be had is passed over, the later steps still
// run, and setup says that the registration is incomplete.
TEST(ExplorerCommandsWithARefusedKeyTest, WritesTheOthersAndSaysSo) {
  // Each refused key makes the result false and shows one general message, while the later folder
  // command and the launch verb are still written.
  for (const char* refused :
       {"java_class_file", "java_class_file\\shell\\launch_with_Java_2_VM\\command",
        "java_class_file\\shell", "java_class_file\\shell\\open\\command",
        "Folder\\shell\\compile_java\\command"}) {
    SCOPED_TRACE(refused);
    RefusingRegistry registry(refused);
    SetRegistryForTesting(&registry);
    FakeDialogs dialogs;
    EXPECT_FALSE(RegisterExplorerCommands(kWindowsDirectory, {.HasJava2 = true}));
    SetRegistryForTesting(nullptr);
    EXPECT_EQ(dialogs.Shown, StringList{"Tovik setup error: Some of the Explorer commands could "
                                        "not be registered under HKEY_CLASSES_ROOT."});
    EXPECT_EQ(DefaultValue(registry, "Folder\\shell\\compile_java"), "Recompile Java Source");
    EXPECT_EQ(DefaultValue(registry, "java_class_file\\shell\\launch_with_Java_2_VM"),
              "launch with Java 2 VM");
  }
}

// Only the space character is replaced, one for one, so leading, trailing and doubled spaces all
// become underscores while a tab stays.
TEST(SpacesToUnderscoresTest, TurnsEveryBlankOnly) {
  EXPECT_EQ(SpacesToUnderscores("launch with Sun Java 1.1 VM"), "launch_with_Sun_Java_1.1_VM");
  EXPECT_EQ(SpacesToUnderscores(" a  b "), "_a__b_");
  EXPECT_EQ(SpacesToUnderscores("tab\there"), "tab\there");
}

}  // namespace
}  // namespace tovik
