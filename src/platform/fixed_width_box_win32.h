// A modal box that shows its text in a fixed-pitch font, so that its columns
// line up (MessageBox shows its text in a proportional one). Windows builds
// only.
#pragma once

#include <string>

#include "platform/dialog.h"

namespace tovik::native {

// Shows the text (its line ends as \n or \r\n) with the buttons asked for,
// the first one the default, and returns the id of the button that closed
// the box (IDOK, IDCANCEL, IDYES, IDNO), as MessageBox does; 0 when the box
// could not be made.
int ShowFixedWidthBox(const std::wstring& caption, const std::wstring& text,
                      TDialogButtons buttons);

}  // namespace tovik::native
