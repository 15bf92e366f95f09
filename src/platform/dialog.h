// Modal message boxes. The interface is virtual so that tests can stand in
// for the user.
#pragma once

#include <string>

namespace tovik {

enum class TDialogButtons { kOk, kOkCancel, kYesNo };
enum class TDialogResult { kOk, kCancel, kYes, kNo };
// How a box shows its text: plainly, as the report of a failure (with the
// error icon), or in a fixed-width font, so that columns line up.
enum class TDialogStyle { kPlain, kError, kFixedWidth };

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // Shows text in a modal box with no owner window and returns the button
  // the user chose.
  virtual TDialogResult ShowMessage(const std::string& caption, const std::string& text,
                                    TDialogButtons buttons, TDialogStyle style) = 0;
};

// The system's message boxes: Win32's MessageBox, or on POSIX a desktop
// dialog tool (zenity, kdialog, xmessage) started with an argument vector;
// without a display, the text goes to standard error and a question is
// answered from the terminal. While a box is shown on POSIX, a termination
// signal (SIGTERM, SIGINT, SIGHUP) closes it and ends the process at once,
// whatever else the process is doing.
TDialogs& SystemDialogs();

// Whether the system's message boxes are windows: on POSIX only with a
// display and a dialog tool; else their text goes to standard error.
bool SystemDialogsAreWindows();

// Shows a message through the dialogs in force (the system's unless a test
// replaced them).
TDialogResult ShowMessageBox(const std::string& caption, const std::string& text,
                             TDialogButtons buttons = TDialogButtons::kOk,
                             TDialogStyle style = TDialogStyle::kPlain);
// Replaces the dialogs in force; null restores the system's.
void SetDialogsForTesting(TDialogs* dialogs);

}  // namespace tovik
