/*
 * Tests TJavaRuntime against a fake registry that describes installations and against the fakevm
 * fixture library, which writes what it is given and what it does to a record file, one line per
 * event. Each test registers runtimes, builds or chooses a runtime, drives its class-path, option,
 * exit-hook and VM calls, then compares the record or the messages raised. The fixture names a
 * per-test record file through TOVIK_FAKEVM_RECORD and skips when TOVIK_BUILD_DIR is unset.
 */
#include "runtime/JavaRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/path.h"
#include "runtime/java_host.h"
#include "testing/fake_registry.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// InstallJava2 sets this key's RuntimeLib value to the path of a Java 2 VM library.
const char* const kJre13 = "\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3";
// InstallJava11 sets this key's JavaHome value to the java11 fixture directory.
const char* const kJdk11 = "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.1";

// Runtimes described by a fake registry, whose VM libraries are the
// stand-in VM built beside the tests.
class JavaRuntimeTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string build_dir = GetEnv("TOVIK_BUILD_DIR");
    // Without the build directory the fixture libraries cannot be found, so the test is skipped
    // rather than failed.
    if (build_dir.empty()) GTEST_SKIP() << "TOVIK_BUILD_DIR names the build with the stand-in VM";
    fake_vms_ = fs::path(build_dir) / "tests" / "fixtures" / "fakevm";
    // Named after the current test, so tests do not share a record file.
    record_ = fs::temp_directory_path() /
              (std::string("tovik_java_runtime_") +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".record");
    // Removed first so that lines from an earlier run cannot show up in Recorded.
    fs::remove(record_);
    SetEnv("TOVIK_FAKEVM_RECORD", record_.string());
    // Registry lookups go to registry_ until TearDown resets the hook to null.
    SetRegistryForTesting(&registry_);
  }
  void TearDown() override {
    SetRegistryForTesting(nullptr);
    fs::remove(record_);
    // Resets the variables tests set, so the next test sees the fixture VM's default behaviour.
    for (const char* name : {"TOVIK_FAKEVM_RECORD", "TOVIK_FAKEVM_REFUSE", "TOVIK_FAKEVM_EXIT"}) {
      SetEnv(name, "");
    }
  }

  std::string FakeVM(const fs::path& relative) const { return (fake_vms_ / relative).string(); }
  void InstallJava2(const std::string& library) {
    registry_.SetValue(TRegistryRoot::kLocalMachine, kJre13, "RuntimeLib", library);
  }
  // The classic VM library inside the java2 fixture, spelled with the platform's library file
  // name.
  void InstallJava2() {
    InstallJava2(FakeVM(fs::path("java2/bin/classic") / LibraryFileName("jvm")));
  }
  void InstallJava11() {
    registry_.SetValue(TRegistryRoot::kLocalMachine, kJdk11, "JavaHome", FakeVM("java11"));
  }
  // Empty when no record was written: the stream fails to open and getline reads nothing.
  StringList Recorded() const {
    StringList lines;
    std::ifstream file(record_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  FakeRegistry registry_;
  fs::path fake_vms_;
  fs::path record_;
};

// Runtimes are values: each keeps the preferences it was chosen by, its
// own class path and its own options.
TEST_F(JavaRuntimeTest, EachRuntimeKeepsItsPreferencesClassPathAndOptions) {
  InstallJava2();
  InstallJava11();
  const std::string extra = ExpandFileName("/extra");
  // Only this runtime gets ExtraClassPath, so its presence in one path and absence in the other
  // shows the class paths are separate.
  TJavaRuntime java11(rkJava11, {.PreferJava11 = true, .ExtraClassPath = extra});
  TJavaRuntime java2(rkJava2, {});
  java11.AddClassPath("/only11");
  // The -D option should show up as a property of this runtime only.
  java11.ProcessVMOptions({"-Dk=v"});
  EXPECT_TRUE(java11.Preferences().PreferJava11);
  EXPECT_FALSE(java2.Preferences().PreferJava11);
  const StringList entries11 = Split(java11.GetClassPath(), ListSeparator());
  const StringList entries2 = Split(java2.GetClassPath(), ListSeparator());
  // The test expects an entry added after construction to come first in this runtime's path.
  EXPECT_EQ(entries11.front(), ExpandFileName("/only11"));
  EXPECT_EQ(std::count(entries11.begin(), entries11.end(), extra), 1);
  EXPECT_EQ(std::count(entries2.begin(), entries2.end(), extra), 0);
  // The entry added to java11 must not leak into java2's path.
  EXPECT_EQ(std::count(entries2.begin(), entries2.end(), ExpandFileName("/only11")), 0);
  EXPECT_EQ(java11.VMOptions().Properties(), StringList{"k=v"});
  EXPECT_TRUE(java2.VMOptions().Properties().empty());
}

// The process's runtime may be chosen again until its VM exists; then the
// VM stays, and so does the runtime it runs on.
TEST_F(JavaRuntimeTest, TheProcessHostChoosesAgainOnlyBeforeTheVMIsCreated) {
  InstallJava2();
  InstallJava11();
  TProcessJavaHost host({});
  // With both kinds installed and default preferences, the host settles on Java 2.
  host.Choose({});
  EXPECT_FALSE(host.IsJava11());
  // Before any VM exists, choosing again switches the host to Java 1.1.
  host.Choose({.PreferJava11 = true});
  EXPECT_TRUE(host.IsJava11());
  host.Choose({});
  // Creates the VM on the Java 2 runtime chosen just before.
  host.RunMain("com.acme.App", {});
  try {
    // With a VM running, another Choose must raise EJavaRuntimeCreation with exactly this message.
    host.Choose({.PreferJava11 = true});
    FAIL() << "a second runtime was chosen beside a VM";
  } catch (const EJavaRuntimeCreation& e) {
    EXPECT_EQ(e.Message(), "Can only instantiate one Java runtime per process");
  }
  // The failed Choose leaves the host on the Java 2 runtime that owns the VM.
  EXPECT_FALSE(host.IsJava11());
  // Destroys the VM before the test ends.
  host.WaitForVM();
}

// What the search has to say on the way goes to the runtime's warning sink,
// whether or not a runtime is found after it.
TEST_F(JavaRuntimeTest, AJavaHomeWithoutARuntimeIsWarnedAboutThroughTheSink) {
  const std::string saved_java_home = GetEnv("JAVA_HOME");
  const fs::path empty = fs::temp_directory_path() / "tovik_java_runtime_empty_home";
  fs::create_directories(empty);
  SetEnv("JAVA_HOME", empty.string());
  StringList warnings;
  // Whether a runtime is found does not matter here, only the warning, so a not-found exception is
  // swallowed.
  try {
    TJavaRuntime::Choose({}, [&](const std::string& line) { warnings.push_back(line); });
  } catch (const EJavaRuntimeNotFound&) {
  }
  // Restored before the assertions, since a failing ASSERT returns at once and would leave
  // JAVA_HOME changed.
  SetEnv("JAVA_HOME", saved_java_home);
  fs::remove(empty);
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.front(),
            "Warning: JAVA_HOME " + empty.string() + " holds no Java runtime; looking for another");
}

TEST_F(JavaRuntimeTest, AKindNotInstalledLeavesNoRuntimeBehind) {
  // The message each kind raises when the registry holds nothing.
  const std::pair<TRuntimeKind, const char*> cases[] = {{rkJava11, "Java 1.1 runtime not found"},
                                                        {rkJava2, "Java 2 runtime not found"},
                                                        {rkMicrosoft, "MS Java runtime not found"}};
  for (const auto& [kind, message] : cases) {
    try {
      // Reaching the next line means the kind was found although nothing is installed.
      TJavaRuntime runtime(kind, {});
      ADD_FAILURE() << message;
    } catch (const EJavaRuntimeNotFound& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  InstallJava2();
  // Once a Java 2 runtime is registered, the same construction succeeds.
  EXPECT_NO_THROW(TJavaRuntime(rkJava2, {}));
}

TEST_F(JavaRuntimeTest, DefaultWithNothingInstalledReportsTheLastKindTried) {
  try {
    TJavaRuntime::Choose({});
    FAIL() << "a runtime was found";
  } catch (const EJavaRuntimeNotFound& e) {
    // The original line, then where the search looked (here the registry).
    EXPECT_EQ(e.Message(), "MS Java runtime not found\n" + Join(WhereRuntimesWereSought(), "\n"));
    // One of the searched places must be named, as a check that the search list was appended.
    EXPECT_NE(e.Message().find("HKEY_CURRENT_USER\\SOFTWARE: JavaSoft\\JDK"), std::string::npos)
        << e.Message();
  }
}

TEST_F(JavaRuntimeTest, DefaultPrefersJava2ThenJava11) {
  InstallJava11();
  // Only Java 1.1 is installed, so Choose falls through to it past the Java 2 kind tried first by
  // default.
  EXPECT_TRUE(TJavaRuntime::Choose({})->IsJava11());
}

TEST_F(JavaRuntimeTest, DefaultPrefersJava11WhenAsked) {
  InstallJava2();
  InstallJava11();
  // PreferJava11 puts Java 1.1 first even when the Microsoft VM is also asked for.
  EXPECT_TRUE(TJavaRuntime::Choose({.PreferJava11 = true, .PreferMicrosoft = true})->IsJava11());
  EXPECT_FALSE(TJavaRuntime::Choose({})->IsJava11());
}

TEST_F(JavaRuntimeTest, RequiringTheJDKPutsItsToolsArchiveFirstOnJava2Only) {
  InstallJava2();
  InstallJava11();
  // Registers a JDK 1.2 home, whose lib/tools.jar is the archive expected below.
  registry_.SetValue(TRegistryRoot::kLocalMachine,
                     "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.2", "JavaHome", "/jdk12");
  const std::string tools = ExpandFileName("/jdk12/lib/tools.jar");
  {
    // RequireJDK on Java 1.1 adds no tools archive: GetClassPath adds it only when the runtime is
    // not Java 1.1.
    TJavaRuntime java11(rkJava11, {.RequireJDK = true});
    EXPECT_EQ(java11.GetClassPath().find("tools.jar"), std::string::npos);
  }
  // Java 2 without RequireJDK gets no tools archive either.
  EXPECT_EQ(TJavaRuntime(rkJava2, {}).GetClassPath().find("tools.jar"), std::string::npos);
  TJavaRuntime java2(rkJava2, {.RequireJDK = true});
  // Added before GetClassPath runs, yet the tools archive must still come first.
  java2.AddClassPath("/later");
  // GetClassPath adds the archive on every call, so a second call checks it still appears only
  // once and still first.
  for (int call = 0; call < 2; ++call) {
    const StringList entries = Split(java2.GetClassPath(), ListSeparator());
    EXPECT_EQ(entries.front(), tools);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), tools), 1);
  }
}

// Old-style sizes in megabytes, expected in bytes below: 8m = 8 × 1048576 = 8388608, 64m = 64 ×
// 1048576 = 67108864.
const StringList kUserOptions = {"-verbose", "-ms8m", "-mx64m", "-Dfoo=Bar"};

TEST_F(JavaRuntimeTest, Java2VMGetsTheOptionStringsInOrder) {
  InstallJava2();
  // With no user options only the class path goes in; with them the -D property comes first, then
  // -verbose, then -ms and -mx spelled as -Xms and -Xmx in bytes.
  const std::pair<StringList, StringList> cases[] = {
      {{}, {}},
      {kUserOptions,
       {"option -Dfoo=Bar", "option -verbose", "option -Xms8388608", "option -Xmx67108864"}}};
  for (const auto& [user, options] : cases) {
    // Each case builds a new VM, so it needs a fresh record.
    fs::remove(record_);
    TJavaRuntime runtime(rkJava2, {});
    runtime.ProcessVMOptions(user);
    // Version 0x00010002 is JNI_VERSION_1_2; the class path is always the first option.
    StringList expected = {"version 0x00010002",
                           "option -Djava.class.path=" + runtime.GetClassPath()};
    expected.insert(expected.end(), options.begin(), options.end());
    // Expected as 1 in both cases, with and without user options.
    expected.push_back("ignoreUnrecognized 1");
    // Creating the VM is what writes the record.
    runtime.GetJavaVM();
    EXPECT_EQ(Recorded(), expected);
  }
}

// Globals, because SetExitHook takes a plain function pointer, which cannot capture test state.
int hook_code = -1;
void Hook(int code) { hook_code = code; }

TEST_F(JavaRuntimeTest, Java11VMGetsTheRecordAndCallsTheExitHookWithTheCode) {
  InstallJava11();
  TJavaRuntime runtime(rkJava11, {});
  runtime.ProcessVMOptions(kUserOptions);
  // Set before the VM exists: CreateJava11VM reads exit_hook_ only when it builds the record.
  runtime.SetExitHook(Hook);
  // Makes the fixture VM call exit with code 3 while main runs.
  SetEnv("TOVIK_FAKEVM_EXIT", "3");
  // RunMain creates the VM itself; the arguments include an empty one and one with a space, and
  // the record brackets each so its bounds show.
  EXPECT_TRUE(runtime.RunMain("com.acme.App", {"a", "", "b c"}));

  EXPECT_EQ(hook_code, 3);
  // The record lists the JNI 1.1 record's fields: minHeapSize and maxHeapSize come from -ms8m and
  // -mx64m, verbose 1 from -verbose, and exit replaced because a hook was set.
  const StringList expected = {"version 0x00010001",
                               "property foo=Bar",
                               "checkSource 0",
                               "nativeStackSize 131072",  // the VM's default
                               "javaStackSize 409600",
                               "minHeapSize 8388608",
                               "maxHeapSize 67108864",
                               "verifyMode 1",
                               "enableClassGC 1",
                               "enableVerboseGC 0",
                               "disableAsyncGC 0",
                               "verbose 1",
                               "debugging 0",
                               "debugPort 5005",
                               "classpath " + runtime.GetClassPath(),
                               "vfprintf default",
                               "exit replaced",
                               "abort default",
                               "main com/acme/App",
                               "arg [a]",
                               "arg []",
                               "arg [b c]",
                               "exit 3"};
  EXPECT_EQ(Recorded(), expected);
}

TEST_F(JavaRuntimeTest, CreationFailuresSayWhatWentWrong) {
  const std::string not_a_library = record_.string() + ".txt";
  // A plain text file, which cannot be loaded as a library.
  std::ofstream(not_a_library) << "not a library";
  // Loads, but its exports fail the check in ResolveInvocationFunctions, giving the "not valid"
  // message.
  const std::string invalid = FakeVM(fs::path("invalid/bin/classic") / LibraryFileName("jvm"));
  const std::string valid = FakeVM(fs::path("java2/bin/classic") / LibraryFileName("jvm"));
  const std::pair<std::string, std::string> cases[] = {
      {not_a_library, "Could not load DLL " + not_a_library},
      {invalid, "Dynamic Link Library " + invalid + " is not valid."},
      {valid, "Could not create JVM"}};
  // Makes the valid library's CreateJavaVM fail, giving the third message.
  SetEnv("TOVIK_FAKEVM_REFUSE", "1");
  for (const auto& [library, message] : cases) {
    InstallJava2(library);
    // Construction succeeds in every case: the library is loaded only by GetJavaVM.
    TJavaRuntime runtime(rkJava2, {});
    try {
      runtime.GetJavaVM();
      ADD_FAILURE() << library;
    } catch (const EJavaRuntimeCreation& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  fs::remove(not_a_library);
}

TEST_F(JavaRuntimeTest, FirstJavaCallCreatesTheVMAndWaitingDestroysIt) {
  InstallJava2();
  TJavaRuntime runtime(rkJava2, {});
  runtime.WaitForVM();  // no VM yet: returns at once
  // No environment exists on this thread yet.
  EXPECT_EQ(TJavaVM::ThreadEnv(), nullptr);
  // The constructor registered this runtime as the VM creator, so a JNI call on a thread without
  // an environment creates the VM.
  EXPECT_NE(CurrentEnv(), nullptr);
  EXPECT_EQ(CurrentEnv(), TJavaVM::ThreadEnv());
  // Now a VM exists, so waiting destroys it; the record then ends with destroy.
  runtime.WaitForVM();
  const StringList recorded = Recorded();
  ASSERT_FALSE(recorded.empty());
  // The first record line shows the Java 2 path (JNI_VERSION_1_2) created the VM.
  EXPECT_EQ(recorded.front(), "version 0x00010002");
  EXPECT_EQ(recorded.back(), "destroy");
}

}  // namespace
}  // namespace tovik
