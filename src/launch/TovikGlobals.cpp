/*
 * Holds the process-wide state of the launcher: whether a console is attached, whether to pause on
 * exit, and a notice to run before exiting. RunGuarded runs a flow and sends an Exception to a
 * report function, while any other throw yields the failure code. Either way it ends through
 * ExitProgram, which calls the notice at most once, pauses when asked, and then ends the process.
 * Small helpers for file extensions, trailing delimiters and option words sit beside it.
 */
#include "launch/TovikGlobals.h"

#include <utility>

#include "platform/console.h"
#include "platform/dialog.h"
#include "platform/exception.h"
#include "platform/path.h"
#include "platform/process.h"

namespace tovik {

namespace {

bool has_console = false;
bool pause_on_exit = false;
void (*exit_notice)(int code) = nullptr;

}  // namespace

void SetHasConsole(bool value) { has_console = value; }

bool HasConsole() { return has_console; }

void SetPauseOnExit(bool value) { pause_on_exit = value; }

void ShowLines(const StringList& lines) {
  if (has_console) {
    WriteLines(lines);
    return;
  }
  std::string text;
  // Without a console, each line is put after a CRLF in one message box text.
  for (const auto& line : lines) text += "\r\n" + line;
  ShowMessageBox(kMessageCaption, text);
}

void SetExitNotice(void (*notice)(int code)) { exit_notice = notice; }

void ExitProgram(int code) {
  if (exit_notice != nullptr) {
    // Once: a notice that fails must not keep the process from ending.
    auto* notice = std::exchange(exit_notice, nullptr);
    try {
      notice(code);
    } catch (const Exception&) {
    }
  }
  if (pause_on_exit && has_console) {
    // The pause is a courtesy: a console that cannot be written to must not
    // keep the process from ending with its code.
    try {
      WriteLine(kPausePrompt);
      ReadLine();
    } catch (const Exception&) {
    }
  }
  ExitProcess(code);
}

void RunGuarded(const std::function<int()>& flow,
                const std::function<int(const Exception&)>& report) {
  int code = kFailureExitCode;
  try {
    try {
      code = flow();
    } catch (const Exception& error) {
      code = report(error);
    }
  } catch (...) {
    // This also catches what report itself throws, so the process still exits.
    code = kFailureExitCode;
  }
  ExitProgram(code);
}

void ForceExtension(std::string& file_name, std::string_view ext) {
  if (ExtractFileExt(file_name) == ext) return;
  // A trailing dot is dropped first, so that "name." with ext ".py" becomes "name.py".
  if (!file_name.empty() && file_name.back() == '.') file_name.pop_back();
  file_name += ext;
}

void EnsureTrailingBackslash(std::string& path) { path = IncludeTrailingDelimiter(path); }

bool IsOptionWord(std::string_view argument, PathStyle style) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  // In POSIX style, a word starting with '/' is an option only if it has no further '/': "/q" is
  // one, "/usr/bin" is not.
  return argument[0] == '/' &&
         (style == PathStyle::kWindows || argument.find('/', 1) == std::string_view::npos);
}

}  // namespace tovik
