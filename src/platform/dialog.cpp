/*
 * Sends each message box to the test dialogs when they are set, else to the system's, deciding
 * anew on every call.
 */
#include "platform/dialog.h"

namespace tovik {

namespace {
TDialogs* dialogs_in_force = nullptr;
}  // namespace

TDialogResult ShowMessageBox(const std::string& caption, const std::string& text,
                             TDialogButtons buttons, TDialogStyle style) {
  TDialogs& dialogs = dialogs_in_force != nullptr ? *dialogs_in_force : SystemDialogs();
  return dialogs.ShowMessage(caption, text, buttons, style);
}

void SetDialogsForTesting(TDialogs* dialogs) { dialogs_in_force = dialogs; }

}  // namespace tovik
