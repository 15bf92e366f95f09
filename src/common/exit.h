// How every tool ends: one guard at the top runs the tool's flow and ends
// the process with the status the flow returns, after the pause the user
// asked for.
#pragma once

#include <functional>

#include "platform/exception.h"

namespace tovik {

inline constexpr char kPausePrompt[] = "Press Enter to Continue...";

// The exit code of a run that failed in a way no other code describes.
inline constexpr int kFailureExitCode = 1;

// How a flow ends the process: its exit code, and whether the user is asked
// to press Enter first (only with a console).
struct TExitStatus {
  int code = 0;
  bool pause = false;

  bool operator==(const TExitStatus&) const = default;
};

// Adds a notice that ExitProgram gives the exit code to before the process
// ends; the notices run once each, in the order added.
void AddExitNotice(void (*notice)(int code));

// The pause a Java program's System.exit gets. The VM's exit hook knows
// only the code, so the flow that hands ExitProgram to the VM says this once,
// from its command line, before the program runs.
void SetPauseOnVMExit(bool value);

// Gives the exit notice the code, pauses when asked and there is a console,
// and ends the process with the code.
[[noreturn]] void ExitProgram(TExitStatus status);
// The VM's exit hook: ExitProgram with the pause of SetPauseOnVMExit. It may
// run on any Java thread.
[[noreturn]] void ExitProgram(int code);

// The top level of every tool: runs the flow and ends the process through
// ExitProgram with the status the flow returns. An Exception that escapes
// the flow goes to report, which tells the user and returns the status.
// Whatever escapes report as well (a last message that cannot be written) or
// is no Exception at all ends the process with kFailureExitCode.
[[noreturn]] void RunGuarded(const std::function<TExitStatus()>& flow,
                             const std::function<TExitStatus(const Exception&)>& report);

}  // namespace tovik
