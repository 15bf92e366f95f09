// What the user sees of the launchers on a desktop: an applet in its own
// frame, and the windowed launcher's message boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/display.h"
#include "support/java_workspace.h"
#include "support/process.h"
#include "support/requirement.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;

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

class AppletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws_.Write("Hi.java", kApplet);
    ws_.Compile({"Hi.java"});
  }
  ProcessOptions Options() const {
    return {.dir = ws_.Path(), .env = {{"DISPLAY", display_.Name()}, {"CLASSPATH", ""}}};
  }
  // Waits for the applet's frame and photographs it.
  void ExpectFrameOnScreen(const std::string& screenshot) {
    ASSERT_FALSE(display_.FindWindow("Applet: Hi", 30000).empty()) << "no applet frame";
    ASSERT_TRUE(display_.Screenshot(ArtifactPath(screenshot)));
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
  ws_.Write("stop", "");
  const ProcessResult result = tovik.Wait();
  EXPECT_EQ(result.exit_code, 5) << result.err;
  EXPECT_EQ(result.out, "started\n");
  const auto lines = Lines(result.err);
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
  const char* shown;  // the box's lines, after the caption line; {ws} is the workspace
};

class WindowedMessageTest : public ::testing::TestWithParam<WindowedCase> {
 protected:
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
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
}

// A program that fails under the windowed launcher: what it wrote to
// standard error is shown in a box, since a desktop launch has no console.
// A dialog tool of the test's own records what it was asked to show, on a
// display that answers.
class WindowedFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TOVIK_REQUIRE(display_.Available(), "Xvfb");
    ws_.Write("bin/zenity",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" >>\"$TOVIK_DIALOG_RECORD\"\n"
              "echo --- >>\"$TOVIK_DIALOG_RECORD\"\n");
    fs::permissions(ws_.Path("bin/zenity"), fs::perms::owner_exec, fs::perm_options::add);
    ws_.Write("Prog.java", R"java(public class Prog {
  public static void main(String[] args) {
    System.err.println("about to " + args[0]);
    if (args[0].equals("throw")) throw new IllegalStateException("boom");
    if (args[0].equals("exit")) System.exit(3);
  }
}
)java");
    ws_.Compile({"Prog.java"});
  }
  ProcessResult Run(const std::string& how) const {
    return RunProcess(ToolPath("tovikw"), {"Prog", how}, "",
                      {.dir = ws_.Path(),
                       .env = {{"DISPLAY", display_.Name()},
                               {"PATH", ws_.Path("bin") + ":" + std::getenv("PATH")},
                               {"TOVIK_DIALOG_RECORD", ws_.Path("record")},
                               {"CLASSPATH", ""},
                               {"JAVA_HOME", ""}}});
  }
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
  EXPECT_NE(box.find("--title=Tovik Java Launcher\n--text=\nabout to throw\n"
                     "Exception in thread \"main\" java.lang.IllegalStateException: boom\n"
                     "\tat Prog.main(Prog.java:4)\n---\n"),
            std::string::npos)
      << box;
  EXPECT_EQ(thrown.err,
            "about to throw\nException in thread \"main\" "
            "java.lang.IllegalStateException: boom\n\tat Prog.main(Prog.java:4)\n");

  fs::remove(ws_.Path("record"));
  const ProcessResult exited = Run("exit");
  EXPECT_EQ(exited.exit_code, 3);
  EXPECT_NE(Record().find("--text=\nabout to exit\n---\n"), std::string::npos) << Record();
}

TEST_F(WindowedFailureTest, AProgramThatSucceedsShowsNothing) {
  const ProcessResult result = Run("succeed");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "about to succeed\n");
  EXPECT_EQ(Record(), "");
}

}  // namespace
}  // namespace tovik::test_support
