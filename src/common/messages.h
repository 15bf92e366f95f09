// The channel through which every tool talks to its user: lines on the
// console, or, for a program without one, message boxes. Every text a tool
// shows, whichever layer it comes from, goes through here.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/text.h"

namespace tovik {

inline constexpr char kMessageCaption[] = "Tovik Java Launcher";

void SetHasConsole(bool value);
bool HasConsole();

// Where a tool's own lines go on a console. A launcher keeps standard output
// for the program it runs, as java does, and speaks on standard error.
enum class TMessageStream { kOutput, kError };
void SetMessageStream(TMessageStream stream);

// Shows the lines as one group: on the message stream with a console, else
// in one message box of the style whose text begins with a line break and
// has CR LF between the lines (and for each line break within a line).
void ShowLines(const StringList& lines, TDialogStyle style = TDialogStyle::kPlain);
void ShowLine(const std::string& line);
// What the user asked the tool to print (its usage, its version): on
// standard output with a console, else in a box as ShowLines.
void ShowOutputLines(const StringList& lines, TDialogStyle style = TDialogStyle::kPlain);

// Whether ShowLines has shown anything in this process.
bool LinesWereShown();

// A warning that does not stop the run: on standard error with a console
// (where it never fails the caller), else in a message box of its own.
void ShowWarning(const std::string& line);

}  // namespace tovik
