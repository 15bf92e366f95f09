// A tool whose standard output cannot be written to (a full disk, a closed
// stream) fails with exit code 1; it never ends on a signal.
#include <gtest/gtest.h>

#include "support/process.h"

namespace tovik::test_support {
namespace {

TEST(OutputFailureTest, EveryToolFailsWithExitCodeOne) {
  struct Case {
    const char* tool;
    std::vector<std::string> args;  // what makes the tool write first
  };
  const Case tools[] = {{"tovik", {}}, {"tovikc", {}}, {"tovikp", {"-?"}}};
  const std::pair<const char*, const char*> outputs[] = {{"a full disk", ">/dev/full"},
                                                         {"a closed output", ">&-"}};
  for (const auto& [tool, args] : tools) {
    for (const auto& [what, redirection] : outputs) {
      std::vector<std::string> shell_args = {"-c", std::string("exec \"$0\" \"$@\" ") + redirection,
                                             ToolPath(tool)};
      shell_args.insert(shell_args.end(), args.begin(), args.end());
      const ProcessResult result = RunProcess("/bin/sh", shell_args);
      EXPECT_EQ(result.exit_code, 1) << tool << " with " << what << ": " << result.err;
    }
  }
}

}  // namespace
}  // namespace tovik::test_support
