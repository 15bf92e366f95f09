// What the compile utility and the JPython launcher tell a user who has no
// Java runtime at all: the original "not found" line, where they looked, and
// what to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/java_workspace.h"
#include "support/process.h"
#include "support/requirement.h"

namespace tovik::test_support {
namespace {

struct NoRuntimeCase {
  const char* tool;
  std::vector<std::string> args;
  bool java_home_set;  // JAVA_HOME names a directory without a runtime
};

class NoRuntimeTest : public ::testing::TestWithParam<NoRuntimeCase> {
 protected:
  void SetUp() override {
    ws_.Write("hello.py", "print 'hello'\n");
    ws_.Write("src/A.java", "public class A {}\n");
    ws_.Write("nojava/readme.txt", "");
    ws_.Write("emptybin/readme.txt", "");
  }
  JavaWorkspace ws_;
};

// Every Java home is hidden in a mount namespace of its own, and PATH holds
// no java. The message is the last thing each tool writes (tovikc writes its
// banner first). The launcher's message is tested with its other outcomes.
TEST_P(NoRuntimeTest, SaysWhereItLookedAndWhatToDo) {
  const NoRuntimeCase& c = GetParam();
  std::vector<std::string> args = {ToolPath(c.tool), ws_.Path("emptybin")};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const std::string java_home = c.java_home_set ? ws_.Path("nojava") : "";
  const auto result = RunWithEmptyDirectory(
      "/usr/lib/jvm", R"(p=$1; shift; PATH=$p exec "$0" "$@")", args,
      {.dir = ws_.Path(),
       .env = {{"JAVA_HOME", java_home}, {"JPYTHON_HOME", ws_.Path()}, {"CLASSPATH", ""}}});
  TOVIK_REQUIRE(result, "a mount namespace");
  EXPECT_EQ(result->exit_code, 1);
  const std::string message =
      "MS Java runtime not found\n"
      "Looked at JAVA_HOME (" +
      (c.java_home_set ? java_home : "not set") +
      "),\n"
      "the java on PATH (none) and the Java homes in /usr/lib/jvm.\n"
      "Install a JDK, or set JAVA_HOME to the directory of one.\n";
  EXPECT_TRUE(result->out.ends_with(message)) << result->out;
}

INSTANTIATE_TEST_SUITE_P(Tools, NoRuntimeTest,
                         ::testing::Values(NoRuntimeCase{"tovikc", {"src"}, true},
                                           NoRuntimeCase{"tovikp", {"-q", "hello.py"}, false}),
                         [](const auto& info) { return std::string(info.param.tool); });

}  // namespace
}  // namespace tovik::test_support
