/*
 * Tests ShowLines with and without a console, ExitProgram's exit code and pause, RunGuarded's
 * three ways to end, the two file-name helpers, IsOptionWord in both path styles and the layout of
 * the usage text. The console and pause flags are process-wide, so each test sets the ones it
 * relies on before it acts. The dialog and console fakes are installed for one test and removed
 * afterwards. The exit tests run in a death-test child process, so the exit code and the text
 * written to stderr are checked from outside.
 */
#include "launch/TovikGlobals.h"

#include <gtest/gtest.h>

#include "launch/LaunchTexts.h"
#include "platform/console.h"
#include "platform/dialog.h"
#include "platform/path.h"
#include "testing/fake_console.h"

namespace tovik {
namespace {

// Records each message box instead of showing it and always answers OK, so the windowed path of
// ShowLines can be checked without a screen.
class RecordingDialogs : public Dialogs {
 public:
  DialogResult ShowMessage(const std::string& caption, const std::string& text,
                           DialogButtons buttons) override {
    shown.push_back({caption, text, buttons});
    return DialogResult::kOk;
  }
  struct Shown {
    std::string caption;
    std::string text;
    DialogButtons buttons;
  };
  std::vector<Shown> shown;
};

TEST(ShowLinesTest, ConsoleWritesEachLine) {
  SetHasConsole(true);
  testing::internal::CaptureStdout();
  ShowLines({"a", "b", ""});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nb\n\n");
}

TEST(ShowLinesTest, WindowedShowsOneBoxStartingWithALineBreak) {
  SetHasConsole(false);
  RecordingDialogs dialogs;
  SetDialogsForTesting(&dialogs);
  testing::internal::CaptureStdout();
  ShowLines({"a", "b", ""});
  ShowLines({"only"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  SetDialogsForTesting(nullptr);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].caption, "Tovik Java Launcher");
  // The box text is a leading break, then the lines joined by CR LF. The trailing empty line adds
  // only the final CR LF, where on the console it added its own "\n".
  EXPECT_EQ(dialogs.shown[0].text, "\r\na\r\nb\r\n");
  EXPECT_EQ(dialogs.shown[0].buttons, DialogButtons::kOk);
  // A single line still gets the leading break but no trailing one.
  EXPECT_EQ(dialogs.shown[1].text, "\r\nonly");
}

TEST(ExitProgramTest, ExitsWithTheCodeAndPromptsOnlyWithAConsole) {
  SetPauseOnExit(true);
  SetHasConsole(false);
  // Without a console no prompt is shown although a pause was asked for, so the child exits with 3
  // at once.
  EXPECT_EXIT(ExitProgram(3), testing::ExitedWithCode(3), "");
  SetPauseOnExit(false);
  SetHasConsole(true);
  // A POSIX exit status keeps the low eight bits; Windows keeps the code.
  EXPECT_EXIT(ExitProgram(-1),
              testing::ExitedWithCode(kNativeStyle == PathStyle::kWindows ? -1 : 255), "");
}

class RunGuardedTest : public testing::Test {
 protected:
  void SetUp() override {
    // Output goes through a console that writes to stderr, which is what the death tests match
    // their expected text against.
    SetConsoleForTesting(&console_);
    SetHasConsole(true);
    SetPauseOnExit(false);
  }
  void TearDown() override { SetConsoleForTesting(nullptr); }

  // Returns 7, a code the flows never return, so the exit status shows that report ended the
  // process.
  static int Report(const Exception& error) {
    WriteLine("reported: " + error.Message());
    return 7;
  }
  StderrConsole console_;
};

TEST_F(RunGuardedTest, TheFlowsCodeEndsTheProcessAfterThePause) {
  SetPauseOnExit(true);
  EXPECT_EXIT(RunGuarded([] { return 4; }, Report), testing::ExitedWithCode(4),
              "^Press Enter to Continue...\n$");
}

TEST_F(RunGuardedTest, AnEscapedExceptionEndsWithTheCodeItsReportGives) {
  EXPECT_EXIT(RunGuarded([]() -> int { throw EFOpenError("gone"); }, Report),
              testing::ExitedWithCode(7), "^reported: gone\n$");
}

TEST_F(RunGuardedTest, WhatEscapesTheReportOrIsNoExceptionOfOursFails) {
  // A broken console makes Report's WriteLine fail, so an error escapes report itself.
  // std::bad_alloc is no Exception, so report never sees it. Both cases end with kFailureExitCode.
  console_.Broken = true;
  EXPECT_EXIT(RunGuarded([]() -> int { throw EFOpenError("gone"); }, Report),
              testing::ExitedWithCode(kFailureExitCode), "");
  console_.Broken = false;
  EXPECT_EXIT(RunGuarded([]() -> int { throw std::bad_alloc(); }, Report),
              testing::ExitedWithCode(kFailureExitCode), "");
}

TEST(ForceExtensionTest, AddsTheExtensionUnlessItIsThereExactly) {
  // The comparison is case-sensitive ("Hello.CLASS" gets a second extension). A dot inside a
  // directory or a dotted class name is not taken as the extension.
  const std::pair<const char*, const char*> cases[] = {
      {"Hello", "Hello.class"},
      {"Hello.", "Hello.class"},
      {"Hello.class", "Hello.class"},
      {"Hello.CLASS", "Hello.CLASS.class"},
      {"a.b", "a.b.class"},
      {"dir.x/name", "dir.x/name.class"},
      {"com.acme.App", "com.acme.App.class"},
  };
  for (const auto& [name, forced] : cases) {
    std::string file_name = name;
    ForceExtension(file_name, ".class");
    EXPECT_EQ(file_name, forced) << name;
  }
}

TEST(EnsureTrailingBackslashTest, AppendsTheDelimiterOnce) {
  const std::string dir = kNativeStyle == PathStyle::kWindows ? R"(C:\out)" : "/out";
  std::string path = dir;
  EnsureTrailingBackslash(path);
  EXPECT_EQ(path, dir + PathDelimiter());
  // A second call finds the delimiter already there and leaves the path unchanged.
  EnsureTrailingBackslash(path);
  EXPECT_EQ(path, dir + PathDelimiter());
}

TEST(IsOptionWordTest, SlashIsAnOptionPrefixUnlessItBeginsAPosixPath) {
  struct Case {
    const char* argument;
    bool on_windows;
    bool on_posix;
  };
  // "//x" is an option on Windows, but on POSIX a second '/' follows, so it is not. "" is an
  // option in neither style.
  const Case cases[] = {
      {"-q", true, true},         {"/q", true, true},
      {"/CLASSPATH", true, true}, {"/home/me/App.class", true, false},
      {"App", false, false},      {"", false, false},
      {"-cp", true, true},        {"//x", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsOptionWord(c.argument, PathStyle::kWindows), c.on_windows) << c.argument;
    EXPECT_EQ(IsOptionWord(c.argument, PathStyle::kPosix), c.on_posix) << c.argument;
  }
}

TEST(UsageTest, BeginsWithTheBannerAndAlignsDescriptionsInColumn23) {
  ASSERT_EQ(Usage.size(), 25u);
  ASSERT_EQ(Banner.size(), 3u);
  EXPECT_EQ(Usage[0], Banner[0]);
  EXPECT_EQ(Usage[1], Banner[1]);
  EXPECT_EQ(Banner[2], "");
  EXPECT_EQ(Banner[0].rfind("Tovik Java launcher version 0.53 ", 0), 0u);
  // Lines from index 4 on are option rows: a two-space indent, a blank at index 21 and the
  // description starting at index 22, which is column 23.
  for (std::size_t i = 4; i < Usage.size(); ++i) {
    EXPECT_EQ(Usage[i].substr(0, 2), "  ") << Usage[i];
    EXPECT_NE(Usage[i][22], ' ') << Usage[i];
    EXPECT_EQ(Usage[i][21], ' ') << Usage[i];
  }
}

}  // namespace
}  // namespace tovik
