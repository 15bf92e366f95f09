#include <windows.h>

#include "platform/dialog.h"
#include "platform/wide_win32.h"

namespace tovik {

namespace {

class TWin32Dialogs : public TDialogs {
 public:
  TDialogResult ShowMessage(const std::string& caption, const std::string& text,
                           TDialogButtons buttons) override {
    const UINT style = buttons == TDialogButtons::kOk         ? MB_OK
                       : buttons == TDialogButtons::kOkCancel ? MB_OKCANCEL
                                                             : MB_YESNO;
    switch (::MessageBoxW(nullptr, native::Widen(text).c_str(), native::Widen(caption).c_str(),
                          style)) {
      case IDOK:
        return TDialogResult::kOk;
      case IDYES:
        return TDialogResult::kYes;
      case IDNO:
        return TDialogResult::kNo;
      default:
        return TDialogResult::kCancel;
    }
  }
};

}  // namespace

bool SystemDialogsAreWindows() { return true; }

TDialogs& SystemDialogs() {
  static TWin32Dialogs dialogs;
  return dialogs;
}

}  // namespace tovik
