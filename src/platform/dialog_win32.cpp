#include <windows.h>

#include "platform/dialog.h"
#include "platform/wide_win32.h"

namespace tovik {

namespace {

class TWin32Dialogs : public TDialogs {
 public:
  TDialogResult ShowMessage(const std::string& caption, const std::string& text,
                            TDialogButtons buttons, TDialogStyle style) override {
    const UINT button_style = buttons == TDialogButtons::kOk         ? MB_OK
                              : buttons == TDialogButtons::kOkCancel ? MB_OKCANCEL
                                                                     : MB_YESNO;
    const UINT icon = style == TDialogStyle::kError ? MB_ICONERROR : 0;
    switch (::MessageBoxW(nullptr, native::Widen(text).c_str(), native::Widen(caption).c_str(),
                          button_style | icon)) {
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
