/*
 * Holds, in flags shared across the process, whether there is a console, which stream a tool's own
 * lines use, and whether any lines have been shown. Every Show function picks between the console
 * and a message box by the console flag.
 */
#include "common/messages.h"

#include "platform/console.h"
#include "platform/dialog.h"

namespace tovik {

namespace {

bool has_console = false;
TMessageStream message_stream = TMessageStream::kOutput;
bool lines_shown = false;

// Each line is split at '\n' and every piece gets a leading CR LF. So {"a", "b"} becomes
// "\r\na\r\nb", and a trailing empty line leaves a final CR LF.
void ShowInBox(const StringList& lines, TDialogStyle style) {
  std::string text;
  for (const auto& line : lines) {
    for (const auto& piece : Split(line, '\n')) text += "\r\n" + piece;
  }
  ShowMessageBox(kMessageCaption, text, TDialogButtons::kOk, style);
}

}  // namespace

void SetHasConsole(bool value) { has_console = value; }

bool HasConsole() { return has_console; }

void SetMessageStream(TMessageStream stream) { message_stream = stream; }

void ShowLines(const StringList& lines, TDialogStyle style) {
  lines_shown = true;
  // Without a console, the message stream does not matter.
  if (!has_console) {
    ShowInBox(lines, style);
  } else if (message_stream == TMessageStream::kError) {
    for (const auto& line : lines) WriteErrorLine(line);
  } else {
    WriteLines(lines);
  }
}

// Requested output ignores the message stream and always goes to standard output on a console.
void ShowOutputLines(const StringList& lines, TDialogStyle style) {
  lines_shown = true;
  if (has_console) {
    WriteLines(lines);
  } else {
    ShowInBox(lines, style);
  }
}

void ShowLine(const std::string& line) { ShowLines({line}); }

bool LinesWereShown() { return lines_shown; }

// A warning does not set lines_shown.
void ShowWarning(const std::string& line) {
  if (has_console) {
    WriteErrorLine(line);
  } else {
    ShowInBox({line}, TDialogStyle::kPlain);
  }
}

}  // namespace tovik
