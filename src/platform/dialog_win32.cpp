#include <windows.h>

#include "platform/dialog.h"
#include "platform/wide_win32.h"

namespace tovik {

namespace {

class Win32Dialogs : public Dialogs {
 public:
  DialogResult ShowMessage(const std::string& caption, const std::string& text,
                           DialogButtons buttons) override {
    const UINT style = buttons == DialogButtons::kOk         ? MB_OK
                       : buttons == DialogButtons::kOkCancel ? MB_OKCANCEL
                                                             : MB_YESNO;
    switch (::MessageBoxW(nullptr, native::Widen(text).c_str(), native::Widen(caption).c_str(),
                          style)) {
      case IDOK:
        return DialogResult::kOk;
      case IDYES:
        return DialogResult::kYes;
      case IDNO:
        return DialogResult::kNo;
      default:
        return DialogResult::kCancel;
    }
  }
};

}  // namespace

bool SystemDialogsAreWindows() { return true; }

Dialogs& SystemDialogs() {
  static Win32Dialogs dialogs;
  return dialogs;
}

}  // namespace tovik
