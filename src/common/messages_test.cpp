/*
 * Tests the console and windowed paths of the message channel. Captured standard output and error
 * stand in for the console, and RecordingDialogs stands in for message boxes. Each test sets the
 * console flag itself, because the flags are process-wide and last from one test to the next.
 */
#include "common/messages.h"

#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "testing/fake_console.h"

namespace tovik {
namespace {

// Keeps every box it is asked to show instead of showing it, and answers OK.
class RecordingDialogs : public TDialogs {
 public:
  TDialogResult ShowMessage(const std::string& caption, const std::string& text,
                            TDialogButtons buttons, TDialogStyle style) override {
    shown.push_back({caption, text, buttons, style});
    return TDialogResult::kOk;
  }
  struct Shown {
    std::string caption;
    std::string text;
    TDialogButtons buttons;
    TDialogStyle style;
  };
  std::vector<Shown> shown;
};

TEST(ShowLinesTest, ConsoleWritesEachLine) {
  SetHasConsole(true);
  testing::internal::CaptureStdout();
  // The empty line still writes its own line end, which gives the "\n\n".
  ShowLines({"a", "b", ""});
  ShowLine("c");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nb\n\nc\n");
}

TEST(ShowLinesTest, ALauncherSpeaksOnStandardErrorAndPrintsWhatWasAskedForOnOutput) {
  SetHasConsole(true);
  SetMessageStream(TMessageStream::kError);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ShowLines({"banner", ""});
  ShowOutputLines({"usage"});
  // Restored before the checks, so later tests find the default output stream even if one of these
  // expectations fails.
  SetMessageStream(TMessageStream::kOutput);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "banner\n\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage\n");
}

TEST(ShowLinesTest, WindowedShowsOneBoxStartingWithALineBreak) {
  SetHasConsole(false);
  RecordingDialogs dialogs;
  SetDialogsForTesting(&dialogs);
  testing::internal::CaptureStdout();
  ShowLines({"a", "b", ""});
  ShowLines({"only"});
  // Without a console, nothing reaches standard output.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The recorder is removed before the ASSERT, so a failing ASSERT that returns early cannot leave
  // it installed.
  SetDialogsForTesting(nullptr);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].caption, "Tovik Java Launcher");
  // The empty third line adds only its leading CR LF, so the text ends in "\r\n".
  EXPECT_EQ(dialogs.shown[0].text, "\r\na\r\nb\r\n");
  EXPECT_EQ(dialogs.shown[0].buttons, TDialogButtons::kOk);
  EXPECT_EQ(dialogs.shown[1].text, "\r\nonly");
  EXPECT_EQ(dialogs.shown[1].style, TDialogStyle::kPlain);
}

// A message of several lines in one string (a runtime's "not found" and
// where it was sought) gets the box's line ends; the style reaches the box.
TEST(ShowLinesTest, WindowedBoxBreaksLinesWithinALineAndKeepsTheStyle) {
  SetHasConsole(false);
  RecordingDialogs dialogs;
  SetDialogsForTesting(&dialogs);
  ShowLines({"first\nsecond", "third"}, TDialogStyle::kError);
  ShowLines({"a  b", "cc d"}, TDialogStyle::kFixedWidth);
  SetDialogsForTesting(nullptr);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  // The one string "first\nsecond" is split into two pieces, each with its own CR LF.
  EXPECT_EQ(dialogs.shown[0].text, "\r\nfirst\r\nsecond\r\nthird");
  EXPECT_EQ(dialogs.shown[0].style, TDialogStyle::kError);
  EXPECT_EQ(dialogs.shown[1].style, TDialogStyle::kFixedWidth);
  // LinesWereShown has no reset, so it stays true once ShowLines has run anywhere in the process.
  EXPECT_TRUE(LinesWereShown());
}

TEST(ShowWarningTest, GoesToStandardErrorWithAConsoleAndToABoxWithout) {
  SetHasConsole(true);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ShowWarning("Warning: careful");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: careful\n");

  SetHasConsole(false);
  RecordingDialogs dialogs;
  SetDialogsForTesting(&dialogs);
  testing::internal::CaptureStderr();
  ShowWarning("Warning: careful");
  // Without a console, the warning leaves standard error untouched.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  SetDialogsForTesting(nullptr);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].caption, "Tovik Java Launcher");
  EXPECT_EQ(dialogs.shown[0].text, "\r\nWarning: careful");
}

}  // namespace
}  // namespace tovik
