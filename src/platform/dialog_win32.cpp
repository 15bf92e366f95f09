/*
 * Shows message boxes on Windows through one shared dialog object. Caption and text are converted
 * to wide strings. A fixed-width style first tries the custom fixed-width box, and when it returns
 * 0 (as every other style does), MessageBoxW shows the text instead. The button id of whichever
 * box ran is mapped back to a dialog result.
 */
#include <windows.h>

#include "platform/dialog.h"
#include "platform/fixed_width_box_win32.h"
#include "platform/wide_win32.h"

namespace tovik {

namespace {

TDialogResult ResultOf(int button_id) {
  switch (button_id) {
    case IDOK:
      return TDialogResult::kOk;
    case IDYES:
      return TDialogResult::kYes;
    case IDNO:
      return TDialogResult::kNo;
    default:
      // Any other id counts as cancel, including IDCANCEL and the 0 that MessageBoxW returns when
      // it fails.
      return TDialogResult::kCancel;
  }
}

class TWin32Dialogs : public TDialogs {
 public:
  TDialogResult ShowMessage(const std::string& caption, const std::string& text,
                            TDialogButtons buttons, TDialogStyle style) override {
    const std::wstring wide_caption = native::Widen(caption);
    const std::wstring wide_text = native::Widen(text);
    // MessageBox has no fixed-width font; should that box not come up, the
    // text is shown in MessageBox all the same.
    int button_id = style == TDialogStyle::kFixedWidth
                        ? native::ShowFixedWidthBox(wide_caption, wide_text, buttons)
                        : 0;
    if (button_id == 0) {
      // kOk maps to MB_OK, kOkCancel to MB_OKCANCEL, and any other button set to MB_YESNO.
      const UINT button_style = buttons == TDialogButtons::kOk         ? MB_OK
                                : buttons == TDialogButtons::kOkCancel ? MB_OKCANCEL
                                                                       : MB_YESNO;
      const UINT icon = style == TDialogStyle::kError ? MB_ICONERROR : 0;
      button_id =
          ::MessageBoxW(nullptr, wide_text.c_str(), wide_caption.c_str(), button_style | icon);
    }
    return ResultOf(button_id);
  }
};

}  // namespace

bool SystemDialogsAreWindows() { return true; }

TDialogs& SystemDialogs() {
  // Built on the first call; every caller then gets the same object.
  static TWin32Dialogs dialogs;
  return dialogs;
}

}  // namespace tovik
