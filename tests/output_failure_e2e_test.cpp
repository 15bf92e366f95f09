// A tool whose output cannot be written to (a pipe whose reader has gone, a
// full disk, a closed stream) ends with the status it gives for a full disk;
// it never ends on a signal.
#include <gtest/gtest.h>

#include "support/java_workspace.h"
#include "support/process.h"

namespace tovik::test_support {
namespace {

TEST(OutputFailureTest, EveryToolEndsWithItsStatusNeverWithASignal) {
  const JavaWorkspace ws;
  ws.Write("Hi.java", "public class Hi { public static void main(String[] a) {} }\n");
  ws.Compile({"Hi.java"});
  ws.Write("src/Ok.java", "public class Ok {}\n");
  ws.Write("x.py", "print('hi')\n");
  const struct {
    const char* tool;
    std::vector<std::string> args;
    bool output_is_error;  // the stream the tool writes first
    int status;            // as with a full disk
  } runs[] = {
      // The launcher speaks on standard error, which never fails it: the
      // program runs without the banner. What was asked for is output.
      {"tovik", {"Hi"}, true, 0},
      {"tovik", {"Hi.java"}, true, 0},
      {"tovik", {}, true, 0},
      {"tovik", {"-version"}, false, 1},
      {"tovik", {"--help"}, false, 1},
      {"tovikc", {}, false, 1},
      {"tovikc", {"-f", "src"}, false, 1},
      {"tovikc", {"nosuch"}, false, 1},
      {"tovikp", {"x.py"}, false, 1},
      {"tovikp", {"-?"}, false, 1},
      // Without a display the usage goes to standard error, which never fails it.
      {"tovikw", {}, true, 0},
  };
  const std::pair<const char*, BrokenStream> brokens[] = {
      {"a pipe whose reader has gone", BrokenStream::kReaderGone},
      {"a full disk", BrokenStream::kFullDisk},
      {"a closed stream", BrokenStream::kClosed}};
  for (const auto& run : runs) {
    for (const auto& [what, broken] : brokens) {
      ProcessOptions options{.dir = ws.Path(),
                             .env = {{"JAVA_HOME", ""},
                                     {"CLASSPATH", ""},
                                     {"JARS_DIR", ""},
                                     {"DISPLAY", ""},
                                     {"XDG_CACHE_HOME", ws.Path("cache")}}};
      (run.output_is_error ? options.broken_error : options.broken_output) = broken;
      const ProcessResult result = RunProcess(ToolPath(run.tool), run.args, "", options);
      EXPECT_EQ(result.exit_code, run.status)
          << run.tool << " " << (run.args.empty() ? "" : run.args[0]) << " with " << what << ": "
          << result.err;
    }
  }
}

}  // namespace
}  // namespace tovik::test_support
