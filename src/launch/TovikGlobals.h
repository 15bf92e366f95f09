// The channel through which every tool talks to its user and ends: the
// console and pause flags, groups of message lines, the exit with its
// optional pause, and two file-name helpers the tools share.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/path.h"
#include "platform/text.h"

namespace tovik {

inline constexpr char kMessageCaption[] = "Tovik Java Launcher";
inline constexpr char kPausePrompt[] = "Press Enter to Continue...";

void SetHasConsole(bool value);
bool HasConsole();
void SetPauseOnExit(bool value);

// Shows the lines as one group: on standard output with a console, else in
// one message box whose text begins with a line break and has CR LF between
// the lines.
void ShowLines(const StringList& lines);

// A notice ExitProgram gives the exit code to first; null for none.
void SetExitNotice(void (*notice)(int code));

// Asks the user to press Enter when a pause was requested and there is a
// console, then ends the process with the code. Also serves as the VM's exit
// hook, so it may run on any Java thread.
[[noreturn]] void ExitProgram(int code);

// The exit code of a run that failed in a way no other code describes.
inline constexpr int kFailureExitCode = 1;

// The top level of every tool: runs the flow and ends the process through
// ExitProgram with the code the flow returns. An Exception that escapes the
// flow goes to report, which tells the user and returns the code. Whatever
// escapes report as well (a last message that cannot be written) or is no
// Exception at all ends the process with kFailureExitCode.
[[noreturn]] void RunGuarded(const std::function<int()>& flow,
                             const std::function<int(const Exception&)>& report);

// Gives file_name the extension ext (compared exactly) unless it has it; a
// trailing '.' is dropped first ("Hello." -> "Hello.class").
void ForceExtension(std::string& file_name, std::string_view ext);
// Appends the path delimiter unless the path already ends with it.
void EnsureTrailingBackslash(std::string& path);

// Whether a command-line argument is an option: it begins with '-', or with
// '/'. On POSIX, where '/' also begins every absolute path, a '/' word is an
// option only when no other '/' follows ("/q" is, "/home/App.class" is not).
bool IsOptionWord(std::string_view argument, PathStyle style = kNativeStyle);

}  // namespace tovik
