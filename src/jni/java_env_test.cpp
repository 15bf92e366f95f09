/*
 * Runs Java on the test runtime and checks the layer that calls main: how the runtime identifies
 * itself, argument passing, both class name forms, errors for a missing class or main, an
 * exception ending main, a stack overflow on the first thread, and WaitForVM. The fixture skips
 * every test where native paths are Windows-style and calls UseJavaTestClasses before each one.
 * Tests in the fixture share the process's single VM, so several of them run Echo after a failure
 * to show that nothing was left pending. The wait test runs its body in a child process so that it
 * starts without a VM.
 */
#include "jni/java_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/JavaRuntime.h"
#include "testing/java_test_classes.h"

namespace tovik {
namespace {

// These run Java on the machine's own runtime, in one VM per process.
class JavaEnvTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping happens before UseJavaTestClasses, so a skipped test never touches Java.
    if (kNativeStyle == TPathStyle::kWindows) GTEST_SKIP() << kNoJavaUnderWine;
    UseJavaTestClasses();
  }
  TJavaRuntime& Runtime() { return JavaTestRuntime(); }
};

// The runtime's library must be a file under its JavaHome followed by a slash, so a library found
// outside the home fails here.
TEST_F(JavaEnvTest, TheDefaultRuntimeIsTheMachinesOwnJava) {
  EXPECT_FALSE(Runtime().IsJava11());
  EXPECT_FALSE(Runtime().IsMicrosoft());
  EXPECT_TRUE(Runtime().IsHotspot());
  EXPECT_TRUE(FileExists(Runtime().LibraryPath()));
  EXPECT_TRUE(Runtime().LibraryPath().starts_with(Runtime().JavaHome() + "/"));
}

TEST_F(JavaEnvTest, RunMainPassesTheArgumentsInOrder) {
  // Each case pairs arguments with Echo's output. The empty word still counts as an argument, and
  // "b c" stays one word. In the third case the UTF-8 é arrives as one UTF-16 unit, and the
  // four-byte character arrives as a surrogate pair, as Echo escapes them.
  const std::pair<StringList, std::string> cases[] = {
      {{}, "args 0\n"},
      {{"a", "", "b c"}, "args 3\n[a]\n[]\n[b c]\n"},
      {{"caf\xC3\xA9", "\xF0\x9F\x98\x80"}, "args 2\n[caf\\u00e9]\n[\\ud83d\\ude00]\n"},
  };
  for (const auto& [args, output] : cases) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Runtime().RunMain("Echo", args));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), output);
  }
}

TEST_F(JavaEnvTest, CallMainTakesDottedAndSlashedNames) {
  for (const char* name : {"fixture.Packaged", "fixture/Packaged"}) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(TJavaVM::CallMain(name));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "packaged 0\n") << name;
  }
}

// The first lookup fails on the class and the second on the method; each message keeps the name
// exactly as it was passed.
TEST_F(JavaEnvTest, AMissingClassOrMainIsReportedWithTheNameAsGiven) {
  try {
    TJavaVM::CallMain("no.such.Main");
    ADD_FAILURE() << "no.such.Main ran";
  } catch (const EJavaClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Could not find class no.such.Main");
  }
  try {
    TJavaVM::CallMain("NoMain");
    ADD_FAILURE() << "NoMain ran";
  } catch (const EJavaMethodNotFound& e) {
    EXPECT_EQ(e.Message(), "Could not find main method in class NoMain");
  }
  // The lookups left nothing pending: Java runs on.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(TJavaVM::CallMain("Echo"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "args 0\n");
}

TEST_F(JavaEnvTest, AnExceptionEscapingMainIsPrintedAndCleared) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Runtime().RunMain("Thrower"));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::HasSubstr(
                  "Exception in thread \"main\" java.lang.IllegalStateException: thrown by main"));
  // Echo runs normally after Thrower, which shows that the exception printed above was also
  // cleared.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Runtime().RunMain("Echo"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "args 0\n");
}

// The VM runs on the process's first thread, whose stack the VM did not
// allocate: a stack overflow there must still be caught as a Java error.
TEST_F(JavaEnvTest, TheFirstThreadRunsJavaAndSurvivesAStackOverflow) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Runtime().RunMain("Recurse"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "overflow caught on main\n");
}

TEST(JavaVMWaitTest, WaitForVMReturnsOnceTheLastNonDaemonThreadHasEnded) {
  if (kNativeStyle == TPathStyle::kWindows) GTEST_SKIP() << kNoJavaUnderWine;
  // The threadsafe style re-executes the test binary, so the child has no VM left over from the
  // other tests. The expected stderr requires Lingering's thread to end after main returned and
  // before WaitForVM returned.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, without a VM
  EXPECT_EXIT(
      {
        UseJavaTestClasses();
        TJavaRuntime& runtime = JavaTestRuntime();
        runtime.RunMain("Lingering");
        runtime.WaitForVM();
        std::fputs("wait returned\n", stderr);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "main returned\nthread ended\nwait returned\n");
}

}  // namespace
}  // namespace tovik
