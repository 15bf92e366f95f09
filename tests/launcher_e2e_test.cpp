// The launchers run as a user runs them: real processes, exact output and
// exit codes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/display.h"
#include "support/process.h"
#include "support/requirement.h"
#include "support/scratch_dir.h"

namespace tovik::test_support {
namespace {

const std::vector<std::string> kUsageTail = {
    "Usage: Tovik [-options] Classfile [arguments]",
    " Options:",
    "  -v, -verbose        turn on verbose mode",
    "  -verbosegc          print a message when garbage collection occurs",
    "  -noasync            disable asynchronous garbage collection",
    "  -noclassgc          disable garbage collection of classes",
    "  -ss<number>         set the maximum stack size for any thread",
    "  -oss<number>        set the maximum Java stack for any thread",
    "  -ms<number>         set the initial Java heap size",
    "  -mx<number>         set the maximum Java heap size",
    "  -D<name>=<value>    set a system property",
    "  -classpath <path>   add <path> to the base classpath",
    "  -verify             verify all classes when loaded",
    "  -verifyremote       verify classes loaded from the network",
    "  -noverify           do not verify any classes",
    "  -nojit              disable JIT compiler",
    "  -q, -quiet          disable Tovik status info",
    "  -1                  use Java 1.1 if available",
    "  -2                  use Java 1.2 if available",
    "  -classic            do not use Hotspot if it is available",
    "  -m                  use Microsoft VM if available",
    "  -p                  pause before exiting",
    "  --clear-cache       empty the cache of compiled sources and start-up archives",
    "  --no-archive        start without a start-up archive, and make none",
    " Options of today's Java runtimes, as java takes them:",
    "  -jar <archive>      run the archive as java -jar runs it",
    "  @<file>             read more arguments from the file",
    "  -X<option>          a VM option, passed on as it stands",
    "  --<option> <value>  such as --add-opens or --enable-preview",
    "  -ea, -da            enable or disable assertions",
    "  -javaagent:<jar>    start an agent before main",
    "  JDK_JAVA_OPTIONS    options read first from this variable",
};
// The banner's two lines, then the rest.
const std::size_t kUsageLines = kUsageTail.size() + 2;

// Only the first kUsageLines lines are checked, so a caller that needs an exact count, or a line
// after the usage, asserts the size itself. The first line must start with the version prefix
// (rfind at position 0 is a prefix test). The second line only has to be non-empty, because its
// text is not fixed here.
void ExpectUsage(const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), kUsageLines);
  EXPECT_EQ(lines[0].rfind("Tovik Java launcher version 0.53 ", 0), 0u) << lines[0];
  EXPECT_FALSE(lines[1].empty());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + kUsageLines), kUsageTail);
}

TEST(LauncherUsageTest, NoArgumentsPrintsTheUsageAndSucceeds) {
  // None of the three argument lists names a class to run: no arguments, only the quiet flag, and
  // -cp without its path. Each must still print the full usage, exit with 0 and write nothing to
  // standard output, so -q does not hide the usage.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"-q"}, {"-cp"}}) {
    const ProcessResult result = RunProcess(ToolPath("tovik"), args);
    EXPECT_EQ(result.exit_code, 0);
    // Unasked, the usage is the launcher's own text, as java's is.
    const auto lines = Lines(result.err);
    // An exact line count means nothing may follow the usage on standard error.
    EXPECT_EQ(lines.size(), kUsageLines);
    ExpectUsage(lines);
    EXPECT_EQ(result.out, "");
  }
}

TEST(LauncherUsageTest, PauseWaitsForALineAfterTheUsage) {
  Process process(ToolPath("tovik"), {"-q", "-p"});
  // If the launcher is still running after half a second, the test takes that as waiting for
  // input; if -p were ignored, the process would already have ended and the next check fails.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(process.Running()) << "did not wait for Enter";
  process.Write("\n");
  const ProcessResult result = process.Wait();
  EXPECT_EQ(result.exit_code, 0);
  const auto lines = Lines(result.err);
  // The prompt must be the single line after the usage.
  ASSERT_EQ(lines.size(), kUsageLines + 1);
  ExpectUsage(lines);
  EXPECT_EQ(lines[kUsageLines], "Press Enter to Continue...");
}

TEST(WindowedLauncherTest, WithoutAUsableDisplayTheUsageGoesToStandardErrorOnly) {
  // None set, and one that the dialog tools cannot open.
  for (const char* display : {"", ":unreachable"}) {
    SCOPED_TRACE(display);
    const ProcessResult result =
        RunProcess(ToolPath("tovikw"), {"-p"}, "", {.dir = "", .env = {{"DISPLAY", display}}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
    const auto lines = Lines(result.err);
    ASSERT_EQ(lines.size(), kUsageLines + 1);
    EXPECT_EQ(lines[0], "Tovik Java Launcher:");
    ExpectUsage(std::vector<std::string>(lines.begin() + 1, lines.end()));
  }
}

// Each dialog tool alone on the PATH, with a display that it cannot open
// although the launcher cannot tell (one on a host, where nothing answers):
// the tool's complaint on its standard error tells, whatever its exit
// status. zenity ends as for its Cancel button.
TEST(WindowedLauncherTest, ADialogToolThatCannotOpenTheDisplayGivesNoAnswer) {
  for (const char* tool : {"zenity", "kdialog", "xmessage"}) {
    SCOPED_TRACE(tool);
    const std::filesystem::path installed = std::filesystem::path("/usr/bin") / tool;
    // zenity and xmessage must be installed for the test to run; kdialog is optional and is
    // skipped when absent.
    if (std::string(tool) != "kdialog") TOVIK_REQUIRE(std::filesystem::exists(installed), tool);
    if (!std::filesystem::exists(installed)) continue;
    // A scratch directory holding only a symlink to this one tool becomes the whole PATH, so the
    // launcher can find no other dialog tool.
    const ScratchDir bin("tovik_dialog_tool");
    std::filesystem::create_symlink(installed, bin.Path() / tool);
    // The 60-second timeout bounds a tool that keeps trying to reach the unanswering host display.
    const ProcessResult result =
        RunProcess(ToolPath("tovikw"), {"-p"}, "",
                   {.dir = "",
                    .env = {{"DISPLAY", "localhost:5999"}, {"PATH", bin.Path().string()}},
                    .timeout = std::chrono::seconds(60)});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
    const auto lines = Lines(result.err);
    ASSERT_EQ(lines.size(), kUsageLines + 1) << result.err;
    EXPECT_EQ(lines[0], "Tovik Java Launcher:");
    ExpectUsage(std::vector<std::string>(lines.begin() + 1, lines.end()));
  }
}

TEST(WindowedLauncherTest, ShowsTheUsageInOneDialog) {
  VirtualDisplay display;
  TOVIK_REQUIRE(display.Available(), "Xvfb and xdotool");
  Process process(ToolPath("tovikw"), {}, {.dir = "", .env = {{"DISPLAY", display.Name()}}});
  const std::string window = display.FindWindow("Tovik Java Launcher", 30000);
  ASSERT_FALSE(window.empty()) << "no dialog appeared";
  EXPECT_TRUE(display.Screenshot(ArtifactPath("tovikw_usage.png")));
  // The launcher still running once the window is up shows that it waits for the dialog to be
  // answered.
  EXPECT_TRUE(process.Running());
  display.PressReturn(window);
  const ProcessResult result = process.Wait();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  // The short 200 ms search after the process has ended must find no window carrying the caption.
  EXPECT_TRUE(display.FindWindow("Tovik Java Launcher", 200).empty()) << "a second dialog";
}

}  // namespace
}  // namespace tovik::test_support
