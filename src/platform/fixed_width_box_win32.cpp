#include "platform/fixed_width_box_win32.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace tovik::native {

namespace {

constexpr WORD kTextId = 100;
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kFontPoints = 9;
constexpr wchar_t kFontFace[] = L"Courier New";
// The spacing of a box in dialog units, as Windows lays out its own.
constexpr LONG kMargin = 7;
constexpr LONG kButtonGap = 4;
constexpr LONG kButtonWidth = 50;
constexpr LONG kButtonHeight = 14;

struct TButton {
  WORD id;
  const wchar_t* label;
};

std::vector<TButton> ButtonsOf(TDialogButtons buttons) {
  switch (buttons) {
    case TDialogButtons::kOk:
      return {{IDOK, L"OK"}};
    case TDialogButtons::kOkCancel:
      return {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
    case TDialogButtons::kYesNo:
      return {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
  }
  return {};
}

// The id a command closes the box with, or 0 when it leaves the box open.
// Escape and the close box send IDCANCEL: as in MessageBox, a box with only
// OK closes as with OK, and a Yes/No box stays until one of them is chosen.
int ClosingId(TDialogButtons buttons, int command) {
  if (command != IDCANCEL) return command;
  switch (buttons) {
    case TDialogButtons::kOk:
      return IDOK;
    case TDialogButtons::kOkCancel:
      return IDCANCEL;
    case TDialogButtons::kYesNo:
      return 0;
  }
  return 0;
}

std::wstring WithWindowsLineEnds(const std::wstring& text) {
  std::wstring result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) result += L'\r';
    result += text[i];
  }
  return result;
}

// An in-memory dialog template: a DLGTEMPLATE with its menu, class, caption
// and font, then one DLGITEMTEMPLATE per control, each on a DWORD boundary.
// Every control is placed when the box is laid out.
class TDialogTemplate {
 public:
  TDialogTemplate(DWORD style, const std::wstring& caption) {
    DWord(style);
    DWord(0);  // extended style
    Word(0);   // the number of controls, counted as they are added
    Coordinates();
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
    Word(kFontPoints);
    Text(kFontFace);
  }

  void AddControl(DWORD style, WORD id, WORD window_class, const std::wstring& title) {
    ++words_[kControlCountIndex];
    if (words_.size() % 2 != 0) Word(0);
    DWord(style | WS_CHILD | WS_VISIBLE);
    DWord(0);  // extended style
    Coordinates();
    Word(id);
    Word(0xFFFF);  // a predefined class, by its atom
    Word(window_class);
    Text(title);
    Word(0);  // no creation data
  }

  const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  static constexpr std::size_t kControlCountIndex = 4;

  void Word(WORD word) { words_.push_back(word); }
  void DWord(DWORD word) {
    Word(LOWORD(word));
    Word(HIWORD(word));
  }
  void Coordinates() { words_.insert(words_.end(), 4, 0); }
  void Text(const std::wstring& text) {
    words_.insert(words_.end(), text.begin(), text.end());
    Word(0);
  }

  std::vector<WORD> words_;
};

// What the dialog procedure works with; the font lives as long as the box.
struct TBoxState {
  const std::wstring& text;
  TDialogButtons buttons;
  HFONT text_font = nullptr;

  ~TBoxState() {
    if (text_font != nullptr) ::DeleteObject(text_font);
  }
};

// The box's font, asked for by pitch too: a dialog's font is matched by its
// name alone, and where Courier New is missing (as under Wine) the name
// falls back to a proportional face.
HFONT FixedPitchFontLike(HWND dialog) {
  LOGFONTW font{};
  const auto dialog_font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
  if (dialog_font == nullptr || ::GetObjectW(dialog_font, sizeof font, &font) == 0) {
    std::copy(std::begin(kFontFace), std::end(kFontFace), font.lfFaceName);
  }
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  return ::CreateFontIndirectW(&font);
}

// The size in pixels of the text in the control's font, with the control's
// margins.
SIZE TextSize(HWND control, HFONT font, const std::wstring& text) {
  const HDC dc = ::GetDC(control);
  const HGDIOBJ previous = ::SelectObject(dc, font);
  RECT extent{};
  ::DrawTextW(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  ::SelectObject(dc, previous);
  ::ReleaseDC(control, dc);
  const auto margins = static_cast<DWORD>(::SendMessageW(control, EM_GETMARGINS, 0, 0));
  return {extent.right + LOWORD(margins) + HIWORD(margins), extent.bottom};
}

RECT DialogUnitsToPixels(HWND dialog, RECT units) {
  ::MapDialogRect(dialog, &units);
  return units;
}

// Sizes the text control to the text, puts the buttons in a row centred
// below it, and fits and centres the box around them.
void LayOut(HWND dialog, const TBoxState& state) {
  const HWND text = ::GetDlgItem(dialog, kTextId);
  const SIZE text_size = TextSize(text, state.text_font, state.text);
  const RECT spacing = DialogUnitsToPixels(dialog, {kMargin, kMargin, kButtonWidth, kButtonHeight});
  const LONG gap = DialogUnitsToPixels(dialog, {kButtonGap, 0, 0, 0}).left;
  const auto buttons = ButtonsOf(state.buttons);
  const auto count = static_cast<LONG>(buttons.size());
  const LONG row_width = count * spacing.right + (count - 1) * gap;
  RECT frame{0, 0, std::max(text_size.cx, row_width) + 2 * spacing.left,
             text_size.cy + spacing.bottom + 3 * spacing.top};

  ::SetWindowPos(text, nullptr, spacing.left, spacing.top, text_size.cx, text_size.cy,
                 SWP_NOZORDER);
  const LONG row_top = spacing.top * 2 + text_size.cy;
  LONG left = (frame.right - row_width) / 2;
  for (const auto& button : buttons) {
    ::SetWindowPos(::GetDlgItem(dialog, button.id), nullptr, left, row_top, spacing.right,
                   spacing.bottom, SWP_NOZORDER);
    left += spacing.right + gap;
  }

  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongW(dialog, GWL_EXSTYLE)));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const LONG width = frame.right - frame.left;
  const LONG height = frame.bottom - frame.top;
  ::SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER);
}

INT_PTR CALLBACK BoxProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      auto& state = *reinterpret_cast<TBoxState*>(lparam);
      state.text_font = FixedPitchFontLike(dialog);
      ::SendDlgItemMessageW(dialog, kTextId, WM_SETFONT, reinterpret_cast<WPARAM>(state.text_font),
                            FALSE);
      LayOut(dialog, state);
      ::SetFocus(::GetDlgItem(dialog, ButtonsOf(state.buttons).front().id));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      if (HIWORD(wparam) != BN_CLICKED || LOWORD(wparam) == kTextId) return FALSE;
      const auto& state = *reinterpret_cast<TBoxState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
      if (const int id = ClosingId(state.buttons, LOWORD(wparam)); id != 0) {
        ::EndDialog(dialog, id);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int ShowFixedWidthBox(const std::wstring& caption, const std::wstring& text,
                      TDialogButtons buttons) {
  // A Yes/No box has no close box: it is answered with one of its buttons.
  const DWORD close_box = buttons == TDialogButtons::kYesNo ? 0 : WS_SYSMENU;
  TDialogTemplate box(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | close_box,
                      caption);
  const std::wstring shown = WithWindowsLineEnds(text);
  box.AddControl(ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL, kTextId, kEditClass,
                 shown);
  bool first = true;
  for (const auto& button : ButtonsOf(buttons)) {
    box.AddControl((first ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, button.id, kButtonClass,
                   button.label);
    first = false;
  }
  TBoxState state{.text = shown, .buttons = buttons};
  const INT_PTR id = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), box.Data(), nullptr,
                                               BoxProcedure, reinterpret_cast<LPARAM>(&state));
  return id > 0 ? static_cast<int>(id) : 0;
}

}  // namespace tovik::native
