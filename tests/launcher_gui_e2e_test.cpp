// What the user sees of the launchers on a desktop: an applet in its own
// frame, and the windowed launcher's message boxes.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/display.h"
#include "support/java_workspace.h"
#include "support/process.h"
#include "support/requirement.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;

// How long a launcher that shows a box may take before its test fails
// instead of hanging.
constexpr std::chrono::seconds kBoxTimeout{120};

// An applet without a static main; once started it waits for a file named
// "stop" in the current directory and then ends the process with code 5.
constexpr char kApplet[] = R"java(import java.applet.Applet;
import java.awt.Label;
import java.io.File;
public class Hi extends Applet {
  public void init() { add(new Label("Hello from an applet")); }
  public void start() {
    System.out.println("started");
    Thread watcher = new Thread(() -> {
      while (!new File("stop").exists()) {
        try { Thread.sleep(50); } catch (InterruptedException e) { return; }
      }
      System.exit(5);
    });
    watcher.setDaemon(true);
    watcher.start();
  }
}
)java";

// Each test gets a fresh workspace and virtual display. SetUp compiles Hi.java at the workspace
// root, so both "Hi.class" and "Hi" resolve from the run directory.
class AppletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws_.Write("Hi.java", kApplet);
    ws_.Compile({"Hi.java"});
  }
  ProcessOptions Options() const {
    // CLASSPATH is emptied so that Hi is found only through the launcher's own class path, which
    // the first test expects to start with the workspace path.
    return {.dir = ws_.Path(), .env = {{"DISPLAY", display_.Name()}, {"CLASSPATH", ""}}};
  }
  // Waits for the applet's frame and photographs it.
  void ExpectFrameOnScreen(const std::string& screenshot) {
    // A fatal assertion in this void helper returns only from the helper, so the calling test
    // keeps going after a missing frame unless it checks again.
    ASSERT_FALSE(display_.FindWindow("Applet: Hi", 30000).empty()) << "no applet frame";
    ASSERT_TRUE(display_.Screenshot(ArtifactPath(screenshot)));
    // A blank screenshot has a single colour; more than one is taken to mean the frame painted its
    // label.
    EXPECT_GT(display_.ColourCount(ArtifactPath(screenshot)), 1) << "nothing painted";
  }

  JavaWorkspace ws_;
  VirtualDisplay display_;
};

TEST_F(AppletTest, AppletRunsInAFrameUntilItExits) {
  TOVIK_REQUIRE(display_.Available(), "Xvfb and xdotool");
  Process tovik(ToolPath("tovik"), {"Hi.class"}, Options());
  ExpectFrameOnScreen("applet_frame.png");
  ASSERT_TRUE(tovik.Running());
  // Writing "stop" lets the applet's watcher thread call System.exit(5). Exit code 5 therefore
  // shows that the applet's own code ended the run, not the launcher.
  ws_.Write("stop", "");
  const ProcessResult result = tovik.Wait();
  EXPECT_EQ(result.exit_code, 5) << result.err;
  EXPECT_EQ(result.out, "started\n");
  const auto lines = Lines(result.err);
  // A run without -q writes ten lines to standard error. Only index 3, index 5 and the last three
  // lines are compared, because the other lines hold status text not fixed here.
  ASSERT_EQ(lines.size(), 10u) << result.err;
  EXPECT_EQ(lines[3], "launching class Hi");
  EXPECT_EQ(lines[5].rfind("with classpath: " + ws_.Path(), 0), 0u);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 7, lines.end()),
      (std::vector<std::string>{"no main method specified", "Running applet in Standalone Frame.",
                                "Close the window via Ctrl-C in the console"}));
}

TEST_F(AppletTest, AppletEndsWhenStoppedFromOutside) {
  TOVIK_REQUIRE(display_.Available(), "Xvfb and xdotool");
  // With -q and a bare class name, standard error holds only the three applet notices. Terminate
  // ends the process from outside, so only a non-zero exit is required.
  Process tovik(ToolPath("tovik"), {"-q", "Hi"}, Options());
  ExpectFrameOnScreen("applet_frame_quiet.png");
  ASSERT_TRUE(tovik.Running());
  tovik.Terminate();
  const ProcessResult result = tovik.Wait();
  EXPECT_NE(result.exit_code, 0);
  EXPECT_EQ(result.out, "started\n");
  EXPECT_EQ(result.err,
            "no main method specified\nRunning applet in Standalone Frame.\n"
            "Close the window via Ctrl-C in the console\n");
}

TEST_F(AppletTest, WindowedLauncherShowsTheNoticeInADialogOverTheFrame) {
  TOVIK_REQUIRE(display_.Available(), "Xvfb and xdotool");
  Process tovikw(ToolPath("tovikw"), {"Hi.class"}, Options());
  ExpectFrameOnScreen("applet_frame_windowed.png");
  const std::string notice = display_.FindWindow("Tovik Java Launcher", 30000);
  ASSERT_FALSE(notice.empty()) << "no notice dialog";
  EXPECT_TRUE(display_.Screenshot(ArtifactPath("applet_notice_windowed.png")));
  // The notice dialog has to be answered with Return before the stop file ends the run with 5.
  display_.PressReturn(notice);
  ws_.Write("stop", "");
  const ProcessResult result = tovikw.Wait();
  EXPECT_EQ(result.exit_code, 5) << result.err;
  EXPECT_EQ(result.out, "started\n");  // the applet's own output, nothing of the launcher's
}

// The windowed launcher shows each message group as one box and writes
// nothing to standard output; without a display the box's text goes to
// standard error, where the test can read it exactly.
struct WindowedCase {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
  // Only the first "{ws}" is replaced with the workspace path, so a text holding two would keep
  // the second.
  const char* shown;  // the box's lines, after the caption line; {ws} is the workspace
};

class WindowedMessageTest : public ::testing::TestWithParam<WindowedCase> {
 protected:
  // Tool's main is neither public nor static, so Tool is neither an applet nor runnable.
  // com.acme.Missing is never written. empty.jar holds only readme.txt, and Empty.class is zero
  // bytes, which gives the premature-end error.
  void SetUp() override {
    ws_.Write("Tool.java", "public class Tool { void main(String[] a) {} }");
    ws_.Write("src/com/acme/App.java",
              "package com.acme; public class App { public static void main(String[] a) {} }");
    ws_.Compile({"Tool.java", "src/com/acme/App.java"});
    ws_.Write("empty/readme.txt", "");
    ws_.Jar("empty.jar", "empty", {"readme.txt"});
    ws_.Write("Empty.class", "");
  }
  JavaWorkspace ws_;
};

TEST_P(WindowedMessageTest, EveryMessageIsOneBoxAndNothingReachesStandardOutput) {
  const WindowedCase& c = GetParam();
  // With DISPLAY empty no box can open, so the box text goes to standard error after the caption
  // line and can be compared exactly.
  const ProcessResult result =
      RunProcess(ToolPath("tovikw"), c.args, "",
                 {.dir = ws_.Path(), .env = {{"DISPLAY", ""}, {"CLASSPATH", ""}}});
  EXPECT_EQ(result.exit_code, c.exit_code);
  EXPECT_EQ(result.out, "");
  std::string shown = c.shown;
  if (const auto at = shown.find("{ws}"); at != std::string::npos) shown.replace(at, 4, ws_.Path());
  EXPECT_EQ(result.err, "Tovik Java Launcher:\n" + shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowedMessageTest,
    ::testing::Values(
        WindowedCase{"neither",
                     {"Tool.class"},
                     1,
                     "Class Tool is not an applet and has no\n"
                     "public static void main(String[] args) method defined.\n"},
        WindowedCase{"missing",
                     {"com.acme.Missing"},
                     1,
                     "Class com.acme.Missing not found.\n"
                     "java.lang.NoClassDefFoundError: com/acme/Missing\n"},
        WindowedCase{"archive",
                     {"empty.jar"},
                     1,
                     "Cannot find any class named empty\nin archive file: empty.jar\n"},
        WindowedCase{
            "bad_class",
            {"Empty.class"},
            1,
            "Unexpected Error Occurred\n{ws}/Empty.class: premature end of file reached\n"}),
    [](const auto& info) { return info.param.name; });

TEST(WindowedLauncherDialogTest, AFailureIsShownInADialogWithTheLaunchersCaption) {
  VirtualDisplay display;
  TOVIK_REQUIRE(display.Available(), "Xvfb and xdotool");
  JavaWorkspace ws;
  Process tovikw(ToolPath("tovikw"), {"com.acme.Missing"},
                 {.dir = ws.Path(), .env = {{"DISPLAY", display.Name()}, {"CLASSPATH", ""}}});
  const std::string window = display.FindWindow("Tovik Java Launcher", 60000);
  // If no dialog appears within 60 s, the test records whether tovikw had already ended,
  // terminates it, and fails with its exit code and standard error. That tells a launcher that
  // hung apart from one that quit without a box.
  if (window.empty()) {
    const bool was_running = tovikw.Running();
    tovikw.Terminate();
    const ProcessResult result = tovikw.Wait();
    FAIL() << "no dialog; tovikw " << (was_running ? "was still running" : "had ended")
           << ", exit code " << result.exit_code << ", standard error:\n"
           << result.err;
  }
  EXPECT_TRUE(display.Screenshot(ArtifactPath("tovikw_class_not_found.png")));
  display.PressReturn(window);
  const ProcessResult result = tovikw.Wait();
  // An unknown class ends with code 1, and only after the dialog is answered.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
}

TEST(WindowedLauncherDialogTest, TheUsageIsShownInADialog) {
  VirtualDisplay display;
  TOVIK_REQUIRE(display.Available(), "Xvfb and xdotool");
  JavaWorkspace ws;
  Process tovikw(ToolPath("tovikw"), {},
                 {.dir = ws.Path(), .env = {{"DISPLAY", display.Name()}}, .timeout = kBoxTimeout});
  const std::string window = display.FindWindow("Tovik Java Launcher", 60000);
  ASSERT_FALSE(window.empty()) << "no usage dialog";
  EXPECT_TRUE(display.Screenshot(ArtifactPath("tovikw_usage.png")));
  display.PressReturn(window);
  const ProcessResult result = tovikw.Wait();
  EXPECT_EQ(result.exit_code, 0);
  // timed_out being false shows that Return answered the box, rather than kBoxTimeout cutting the
  // run short.
  EXPECT_FALSE(result.timed_out);
}

// A box shown from the VM's exit hook, where Java code (which a VM's own
// signal handling runs) cannot run: SIGTERM still ends the launcher, and
// the box with it.
TEST(WindowedLauncherDialogTest, TerminationEndsTheLauncherAndItsFailureBox) {
  VirtualDisplay display;
  TOVIK_REQUIRE(display.Available(), "Xvfb and xdotool");
  JavaWorkspace ws;
  // Quiet exits with 7 and writes nothing, which is enough to bring up the failure box.
  ws.Write("Quiet.java",
           "public class Quiet { public static void main(String[] a) { System.exit(7); } }");
  ws.Compile({"Quiet.java"});
  Process tovikw(ToolPath("tovikw"), {"Quiet"},
                 {.dir = ws.Path(),
                  .env = {{"DISPLAY", display.Name()}, {"CLASSPATH", ""}, {"JAVA_HOME", ""}},
                  .timeout = kBoxTimeout});
  ASSERT_FALSE(display.FindWindow("Tovik Java Launcher", 60000).empty()) << "no failure dialog";
  EXPECT_TRUE(display.Screenshot(ArtifactPath("tovikw_failure_box.png")));
  tovikw.Terminate();
  const ProcessResult result = tovikw.Wait();
  EXPECT_FALSE(result.timed_out) << "the box kept the launcher alive";
  // 128 plus the signal number is the code expected for an end by SIGTERM. If the launcher had
  // instead finished normally after the box closed, it would report 7.
  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  // Searching 2 s after the launcher has ended must find no window carrying the caption.
  EXPECT_TRUE(display.FindWindow("Tovik Java Launcher", 2000).empty()) << "the box stayed";
}

// A program that fails under the windowed launcher: a box with the error
// icon names it and its exit code, with what it wrote to standard error,
// since a desktop launch has no console. A dialog tool of the test's own
// records what it was asked to show, on a display that answers; asked to
// hold, it stays open, as a box nobody answers.
class WindowedFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TOVIK_REQUIRE(display_.Available(), "Xvfb");
    // The script appends each argument on its own line to the file named by TOVIK_DIALOG_RECORD,
    // then a "---" line, so each box becomes one block. When TOVIK_DIALOG_HOLD is set, it writes
    // its pid there and execs sleep, which keeps that same pid.
    ws_.Write(
        "bin/zenity",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" >>\"$TOVIK_DIALOG_RECORD\"\n"
        "echo --- >>\"$TOVIK_DIALOG_RECORD\"\n"
        "[ -z \"$TOVIK_DIALOG_HOLD\" ] || { echo $$ >\"$TOVIK_DIALOG_HOLD\"; exec sleep 600; }\n");
    // The owner execute bit is added so the launcher can run the script found on PATH.
    fs::permissions(ws_.Path("bin/zenity"), fs::perms::owner_exec, fs::perm_options::add);
    // args[0] is required. "quiet" exits with 7 before writing anything. Every other value first
    // writes "about to" and the argument. "throw" then throws, "exit" exits with 3, and anything
    // else returns normally with 0.
    ws_.Write("Prog.java", R"java(public class Prog {
  public static void main(String[] args) {
    if (args[0].equals("quiet")) System.exit(7);
    System.err.println("about to " + args[0]);
    if (args[0].equals("throw")) throw new IllegalStateException("boom");
    if (args[0].equals("exit")) System.exit(3);
  }
}
)java");
    ws_.Compile({"Prog.java"});
    // Bad.java has a syntax error and is not compiled here; the launcher is given the source
    // itself.
    ws_.Write("Bad.java",
              "public class Bad { public static void main(String[] a) { int x = ; } }\n");
  }
  ProcessOptions Options(const std::string& hold = "") const {
    return {.dir = ws_.Path(),
            .env = {{"DISPLAY", display_.Name()},
                    {"PATH", ws_.Path("bin") + ":" + std::getenv("PATH")},
                    {"TOVIK_DIALOG_RECORD", ws_.Path("record")},
                    {"TOVIK_DIALOG_HOLD", hold},
                    {"CLASSPATH", ""},
                    {"JAVA_HOME", ""}},
            .timeout = kBoxTimeout};
  }
  ProcessResult Run(const std::string& how) const {
    return RunProcess(ToolPath("tovikw"), {"Prog", how}, "", Options());
  }
  // If no box was shown, the record file does not exist; the failed stream then reads as an empty
  // string, which the success test relies on.
  std::string Record() const {
    std::ifstream record(ws_.Path("record"));
    return std::string(std::istreambuf_iterator<char>(record), {});
  }

  VirtualDisplay display_;
  JavaWorkspace ws_;
};

TEST_F(WindowedFailureTest, StandardErrorOfAFailedProgramIsShownInABox) {
  const ProcessResult thrown = Run("throw");
  EXPECT_EQ(thrown.exit_code, 1);
  const std::string box = Record();
  // Each argument fills one record line. The text argument opens with a newline, then "Prog ended
  // with exit code 1", a blank line and the program's standard error, including the stack trace.
  EXPECT_NE(box.find("--error\n--no-markup\n--title=Tovik Java Launcher\n"
                     "--text=\nProg ended with exit code 1\n\nabout to throw\n"
                     "Exception in thread \"main\" java.lang.IllegalStateException: boom\n"
                     "\tat Prog.main(Prog.java:5)\n---\n"),
            std::string::npos)
      << box;
  // The program's standard error also still reaches the launcher's own standard error unchanged.
  EXPECT_EQ(thrown.err,
            "about to throw\nException in thread \"main\" "
            "java.lang.IllegalStateException: boom\n\tat Prog.main(Prog.java:5)\n");

  // Removing the record keeps the first run's box from matching the second run's search.
  fs::remove(ws_.Path("record"));
  const ProcessResult exited = Run("exit");
  EXPECT_EQ(exited.exit_code, 3);
  EXPECT_NE(Record().find("--text=\nProg ended with exit code 3\n\nabout to exit\n---\n"),
            std::string::npos)
      << Record();
}

TEST_F(WindowedFailureTest, AFailureWithNothingOnStandardErrorIsShownWithItsCode) {
  const ProcessResult result = Run("quiet");
  EXPECT_EQ(result.exit_code, 7);
  EXPECT_EQ(result.err, "");
  // With nothing on standard error, the text has only the exit line, with no blank line after it.
  // The whole record must be this one block, so exactly one box was shown.
  EXPECT_EQ(Record(),
            "--error\n--no-markup\n--title=Tovik Java Launcher\n"
            "--text=\nProg ended with exit code 7\n---\n");
}

TEST_F(WindowedFailureTest, ACompileErrorOfASourceIsShownInABox) {
  const ProcessResult result = RunProcess(ToolPath("tovikw"), {"Bad.java"}, "", Options());
  EXPECT_EQ(result.exit_code, 1);
  const std::string box = Record();
  // For a source file, the box names the file rather than a class, and carries the compiler's
  // messages from "Bad.java:1: error: " through "error: compilation failed".
  EXPECT_TRUE(
      box.starts_with("--error\n--no-markup\n--title=Tovik Java Launcher\n"
                      "--text=\nBad.java ended with exit code 1\n\nBad.java:1: error: "))
      << box;
  EXPECT_TRUE(box.ends_with("error: compilation failed\n---\n")) << box;
}

TEST_F(WindowedFailureTest, TerminationEndsTheLauncherAndTheBoxItWaitsFor) {
  const std::string hold = ws_.Path("dialog.pid");
  Process tovikw(ToolPath("tovikw"), {"Prog", "quiet"}, Options(hold));
  // The test polls for the pid file at most 600 times at 100 ms intervals, 60 s in all, which is
  // as long as the box takes to be shown.
  for (int waited = 0; !fs::exists(hold) && waited < 600; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(fs::exists(hold)) << "no box was shown";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the tool becomes the sleep
  pid_t dialog = 0;
  std::ifstream(hold) >> dialog;
  tovikw.Terminate();
  const ProcessResult result = tovikw.Wait();
  EXPECT_FALSE(result.timed_out) << "the box kept the launcher alive";
  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  bool box_gone = false;
  // Signal 0 only checks that the pid still exists. The test polls up to 50 times at 100 ms, 5 s
  // in all, for the held dialog tool to go away after the launcher is terminated.
  for (int waited = 0; !box_gone && waited < 50; ++waited) {
    box_gone = ::kill(dialog, 0) != 0;
    if (!box_gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(box_gone) << "the dialog tool outlived the launcher";
}

TEST_F(WindowedFailureTest, AProgramThatSucceedsShowsNothing) {
  const ProcessResult result = Run("succeed");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "about to succeed\n");
  // A program that exits with 0 gets no box, so the record file is never created and reads as
  // empty.
  EXPECT_EQ(Record(), "");
}

// The usage is a table: every dialog tool is asked to show it in a
// fixed-width font, so that its columns line up. Each tool stands alone on
// PATH as a stand-in that records its arguments and standard input.
struct UsageBoxCase {
  const char* tool;
  // The exit status of the recording script, which the launcher receives as the tool's answer to
  // the box.
  int ok_status;
  std::vector<std::string> recorded;  // pieces of the record, in order
  const char* absent;                 // what the record must not hold
};

class UsageBoxTest : public ::testing::TestWithParam<UsageBoxCase> {
 protected:
  VirtualDisplay display_;
  JavaWorkspace ws_;
};

TEST_P(UsageBoxTest, TheUsageIsShownInAFixedWidthFont) {
  TOVIK_REQUIRE(display_.Available(), "Xvfb");
  const UsageBoxCase& c = GetParam();
  const std::string tool = std::string("bin/") + c.tool;
  // The script sets its own PATH because the run's PATH holds only bin. It records its arguments,
  // then its standard input when that is not a terminal ([ -t 0 ]), and then the "---" separator.
  ws_.Write(tool,
            "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" >>\"$TOVIK_DIALOG_RECORD\"\n"
            "[ -t 0 ] || cat >>\"$TOVIK_DIALOG_RECORD\"\n"
            "echo --- >>\"$TOVIK_DIALOG_RECORD\"\nexit " +
                std::to_string(c.ok_status) + "\n");
  fs::permissions(ws_.Path(tool), fs::perms::owner_exec, fs::perm_options::add);
  // With PATH holding only bin, this one script is the only dialog tool the launcher can find. An
  // empty standard error shows the usage went to the box alone.
  const ProcessResult result = RunProcess(ToolPath("tovikw"), {}, "",
                                          {.dir = ws_.Path(),
                                           .env = {{"DISPLAY", display_.Name()},
                                                   {"PATH", ws_.Path("bin")},
                                                   {"TOVIK_DIALOG_RECORD", ws_.Path("record")}},
                                           .timeout = kBoxTimeout});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  std::ifstream file(ws_.Path("record"));
  const std::string record(std::istreambuf_iterator<char>(file), {});
  std::size_t at = 0;
  for (const auto& piece : c.recorded) {
    // Each search starts where the previous piece was found, so the pieces must appear in the
    // listed order. Because at is not moved past a match, the next piece may begin at the same
    // place.
    at = record.find(piece, at);
    ASSERT_NE(at, std::string::npos) << "no " << piece << " in order in:\n" << record;
  }
  // zenity must not get --no-markup, since its usage text uses <tt> markup. kdialog must escape
  // "<". xmessage gets the raw text on standard input, so it must hold no "&lt;".
  EXPECT_EQ(record.find(c.absent), std::string::npos) << record;
}

// zenity and kdialog receive the usage as markup with escaped angle brackets, inside <tt> and
// <pre>. xmessage reads the raw usage from standard input through "-file -", in the "fixed" font.
INSTANTIATE_TEST_SUITE_P(
    Tools, UsageBoxTest,
    ::testing::Values(
        UsageBoxCase{"zenity",
                     0,
                     {"--info\n--no-wrap\n--title=Tovik Java Launcher\n--text=<tt>\nTovik "
                      "Java launcher version",
                      "\n  -ss&lt;number&gt;         set the maximum stack size for any thread\n",
                      "\n  -D&lt;name&gt;=&lt;value&gt;    set a system property\n",
                      "from this variable</tt>\n---\n"},
                     "--no-markup"},
        UsageBoxCase{"kdialog",
                     0,
                     {"--msgbox\n<pre>\nTovik Java launcher version",
                      "\n  -ss&lt;number&gt;         set the maximum stack size for any thread\n",
                      "from this variable</pre>\n--title\nTovik Java Launcher\n---\n"},
                     "<number>"},
        UsageBoxCase{"xmessage",
                     100,
                     {"-title\nTovik Java Launcher\n", "-fn\nfixed\n-file\n-\n",
                      "\nTovik Java launcher version",
                      "\n  -ss<number>         set the maximum stack size for any thread\n"},
                     "&lt;"}),
    [](const auto& info) { return std::string(info.param.tool); });

}  // namespace
}  // namespace tovik::test_support
