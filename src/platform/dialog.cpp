#include "platform/dialog.h"

namespace tovik {

namespace {
Dialogs* dialogs_in_force = nullptr;
}  // namespace

DialogResult ShowMessageBox(const std::string& caption, const std::string& text,
                            DialogButtons buttons) {
  Dialogs& dialogs = dialogs_in_force != nullptr ? *dialogs_in_force : SystemDialogs();
  return dialogs.ShowMessage(caption, text, buttons);
}

void SetDialogsForTesting(Dialogs* dialogs) { dialogs_in_force = dialogs; }

}  // namespace tovik
