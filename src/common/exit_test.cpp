/*
 * Death tests: each EXPECT_EXIT runs its call in a child process and matches the exit code and
 * standard error. The fixture sends console writes to a StderrConsole, so the pause prompt and
 * report lines show up in the matched output. Changes to the process-wide flags inside a child
 * stay in the child. Flags set outside it carry over to later tests, which is why SetUp and
 * TearDown reset them.
 */
#include "common/exit.h"

#include <gtest/gtest.h>

#include "common/messages.h"
#include "platform/console.h"
#include "platform/path.h"
#include "testing/fake_console.h"

namespace tovik {
namespace {

TEST(ExitProgramTest, ExitsWithTheCodeAndPromptsOnlyWithAConsole) {
  SetHasConsole(false);
  // Without a console the pause is skipped, so the child ends at once instead of waiting for
  // input.
  EXPECT_EXIT(ExitProgram({.code = 3, .pause = true}), testing::ExitedWithCode(3), "");
  SetHasConsole(true);
  // A POSIX exit status keeps the low eight bits; Windows keeps the code.
  EXPECT_EXIT(ExitProgram({.code = -1}),
              testing::ExitedWithCode(kNativeStyle == TPathStyle::kWindows ? -1 : 255), "");
}

class RunGuardedTest : public testing::Test {
 protected:
  void SetUp() override {
    SetConsoleForTesting(&console_);
    SetHasConsole(true);
    SetPauseOnVMExit(false);
  }
  void TearDown() override {
    SetConsoleForTesting(nullptr);
    SetPauseOnVMExit(false);
  }

  static TExitStatus Report(const Exception& error) {
    WriteLine("reported: " + error.Message());
    return {.code = 7};
  }
  StderrConsole console_;
};

TEST_F(RunGuardedTest, TheFlowsCodeEndsTheProcessAfterThePauseItAsksFor) {
  EXPECT_EXIT(RunGuarded([] { return TExitStatus{.code = 4, .pause = true}; }, Report),
              testing::ExitedWithCode(4), "^Press Enter to Continue...\n$");
  // The pause a System.exit would get is no pause for a flow that returns.
  SetPauseOnVMExit(true);
  // "^$" proves no prompt was written: the pause comes from the returned status alone.
  EXPECT_EXIT(RunGuarded([] { return TExitStatus{.code = 5}; }, Report), testing::ExitedWithCode(5),
              "^$");
}

TEST_F(RunGuardedTest, TheVMsExitHookPausesAsTheFlowSaidBeforeTheProgramRan) {
  SetPauseOnVMExit(true);
  // ExitProgram(int) takes the pause from SetPauseOnVMExit, the flag the VM's exit hook relies on.
  EXPECT_EXIT(ExitProgram(6), testing::ExitedWithCode(6), "^Press Enter to Continue...\n$");
  SetPauseOnVMExit(false);
  EXPECT_EXIT(ExitProgram(6), testing::ExitedWithCode(6), "^$");
}

TEST_F(RunGuardedTest, AnEscapedExceptionEndsWithTheCodeItsReportGives) {
  EXPECT_EXIT(RunGuarded([]() -> TExitStatus { throw EFOpenError("gone"); }, Report),
              testing::ExitedWithCode(7), "^reported: gone\n$");
}

TEST_F(RunGuardedTest, WhatEscapesTheReportOrIsNoExceptionOfOursFails) {
  // With the console broken, Report's WriteLine fails. That exception escapes report and reaches
  // RunGuarded's outer catch, which ends the process with kFailureExitCode.
  console_.Broken = true;
  EXPECT_EXIT(RunGuarded([]() -> TExitStatus { throw EFOpenError("gone"); }, Report),
              testing::ExitedWithCode(kFailureExitCode), "");
  console_.Broken = false;
  // std::bad_alloc is no Exception, so report never runs and the outer catch gives
  // kFailureExitCode.
  EXPECT_EXIT(RunGuarded([]() -> TExitStatus { throw std::bad_alloc(); }, Report),
              testing::ExitedWithCode(kFailureExitCode), "");
}

}  // namespace
}  // namespace tovik
