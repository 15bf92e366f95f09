#include "common/exit.h"

#include <utility>
#include <vector>

#include "common/messages.h"
#include "platform/console.h"
#include "platform/process.h"

namespace tovik {

namespace {

std::vector<void (*)(int code)> exit_notices;
bool pause_on_vm_exit = false;

}  // namespace

void AddExitNotice(void (*notice)(int code)) { exit_notices.push_back(notice); }

void SetPauseOnVMExit(bool value) { pause_on_vm_exit = value; }

void ExitProgram(TExitStatus status) {
  // Once each: a notice that fails must not keep the process from ending.
  for (auto* notice : std::exchange(exit_notices, {})) {
    try {
      notice(status.code);
    } catch (const Exception&) {
    }
  }
  if (status.pause && HasConsole()) {
    // The pause is a courtesy: a console that cannot be written to must not
    // keep the process from ending with its code.
    try {
      ShowLine(kPausePrompt);
      ReadLine();
    } catch (const Exception&) {
    }
  }
  ExitProcess(status.code);
}

void ExitProgram(int code) { ExitProgram({.code = code, .pause = pause_on_vm_exit}); }

void RunGuarded(const std::function<TExitStatus()>& flow,
                const std::function<TExitStatus(const Exception&)>& report) {
  TExitStatus status{.code = kFailureExitCode};
  try {
    try {
      status = flow();
    } catch (const Exception& error) {
      status = report(error);
    }
  } catch (...) {
    status = {.code = kFailureExitCode};
  }
  ExitProgram(status);
}

}  // namespace tovik
