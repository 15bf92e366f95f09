#include "common/messages.h"

#include "platform/console.h"
#include "platform/dialog.h"

namespace tovik {

namespace {

bool has_console = false;
TMessageStream message_stream = TMessageStream::kOutput;

void ShowInBox(const StringList& lines) {
  std::string text;
  for (const auto& line : lines) text += "\r\n" + line;
  ShowMessageBox(kMessageCaption, text);
}

}  // namespace

void SetHasConsole(bool value) { has_console = value; }

bool HasConsole() { return has_console; }

void SetMessageStream(TMessageStream stream) { message_stream = stream; }

void ShowLines(const StringList& lines) {
  if (!has_console) {
    ShowInBox(lines);
  } else if (message_stream == TMessageStream::kError) {
    for (const auto& line : lines) WriteErrorLine(line);
  } else {
    WriteLines(lines);
  }
}

void ShowOutputLines(const StringList& lines) {
  if (has_console) {
    WriteLines(lines);
  } else {
    ShowInBox(lines);
  }
}

void ShowLine(const std::string& line) { ShowLines({line}); }

void ShowWarning(const std::string& line) {
  if (has_console) {
    WriteErrorLine(line);
  } else {
    ShowInBox({line});
  }
}

}  // namespace tovik
