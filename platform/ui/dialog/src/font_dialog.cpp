// SPDX-License-Identifier: GPL-3.0-or-later
// The font dialog: the faces the text engine knows, four styles, the usual sizes in points
// (any other typed in), with CF_EFFECTS underline, strike-out and a text colour, and a
// sample drawn with the font as it is chosen.
#include "platform/ui/font_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/common_dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/static_control.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"

namespace kp::ui {
namespace {

// Lets the user edit a copy of the caller's font in a modal dialog and writes it back on OK alone.
// ChooseFontW checks the request, gathers the faces and the screen's resolution into a
// FontDialogState and passes its address to FontProc, which keeps it in DWLP_USER. OnInit fills
// the controls from the state and then sets ready; after that, commands other than OK and Cancel
// make ReadControls copy the controls back into the state and repaint the sample. List rows serve
// as indexes into faces and kStyles, so the order of the rows and of those arrays must stay the
// same.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct FontStyle {
  const wchar_t* name;
  LONG weight;
  BYTE italic;
};
// OnInit computes the row as 2 for bold plus 1 for italic, so these four cannot be reordered on
// their own.
constexpr FontStyle kStyles[] = {
    {L"Regular", FW_NORMAL, 0}, {L"Italic", FW_NORMAL, 1}, {L"Bold", FW_BOLD, 0}, {L"Bold Italic", FW_BOLD, 1}};

struct NamedColor {
  const wchar_t* name;
  COLORREF color;
};
// FillColors uses a colour's position here as its row in the combo box.
constexpr NamedColor kColors[] = {
    {L"Black", RGB(0, 0, 0)},      {L"Maroon", RGB(128, 0, 0)},    {L"Green", RGB(0, 128, 0)},
    {L"Olive", RGB(128, 128, 0)},  {L"Navy", RGB(0, 0, 128)},      {L"Purple", RGB(128, 0, 128)},
    {L"Teal", RGB(0, 128, 128)},   {L"Gray", RGB(128, 128, 128)},  {L"Silver", RGB(192, 192, 192)},
    {L"Red", RGB(255, 0, 0)},      {L"Lime", RGB(0, 255, 0)},      {L"Yellow", RGB(255, 255, 0)},
    {L"Blue", RGB(0, 0, 255)},     {L"Fuchsia", RGB(255, 0, 255)}, {L"Aqua", RGB(0, 255, 255)},
    {L"White", RGB(255, 255, 255)}};

// Hidden together when the caller does not ask for CF_EFFECTS.
constexpr int kEffectIds[] = {kFontEffectsId, kFontStrikeOutId, kFontUnderlineId, kFontColorId, kFontColorLabelId};

// Lives on the stack of the call that runs the dialog, so the pointer in DWLP_USER holds for as
// long as the dialog does.
struct FontDialogState {
  // The caller's struct, not owned; written to when OK is chosen.
  CHOOSEFONTW* request = nullptr;
  std::vector<std::wstring> faces;
  LOGFONTW font{};
  COLORREF color = 0;
  int points = 0;  // the size shown, in points
  int dpi = 96;
  bool ready = false;  // the controls are filled: their changes are the user's
};

DialogSpec FontTemplate() {
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  spec.title = L"Font";
  spec.cx = 264;
  spec.cy = 180;
  // No sort style is set, so rows stay in the order they are added, as their use as indexes needs.
  const DWORD list = LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
  AddItem(spec, L"Static", L"&Font:", -1, SS_LEFT, 7, 7, 98, 9);
  AddItem(spec, L"ListBox", L"", kFontFaceId, list, 7, 17, 98, 76);
  AddItem(spec, L"Static", L"Font st&yle:", -1, SS_LEFT, 111, 7, 74, 9);
  AddItem(spec, L"ListBox", L"", kFontStyleId, list, 111, 17, 74, 76);
  AddItem(spec, L"Static", L"&Size:", -1, SS_LEFT, 191, 7, 30, 9);
  // This combo style keeps its list open below an edit field, so a size can be picked or typed.
  AddItem(spec, L"ComboBox", L"", kFontSizeId, CBS_SIMPLE | WS_VSCROLL | WS_TABSTOP, 191, 17, 30, 76);
  AddItem(spec, L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 227, 17, 30, 14);
  AddItem(spec, L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 227, 34, 30, 14);
  AddItem(spec, L"Button", L"Effects", kFontEffectsId, BS_GROUPBOX, 7, 98, 98, 75);
  AddItem(spec, L"Button", L"Stri&keout", kFontStrikeOutId, BS_AUTOCHECKBOX | WS_TABSTOP, 13, 110, 80, 10);
  AddItem(spec, L"Button", L"&Underline", kFontUnderlineId, BS_AUTOCHECKBOX | WS_TABSTOP, 13, 123, 80, 10);
  AddItem(spec, L"Static", L"&Color:", kFontColorLabelId, SS_LEFT, 13, 138, 80, 9);
  // The height of 100 includes the list that drops down, not just the closed box.
  AddItem(spec, L"ComboBox", L"", kFontColorId, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 13, 148, 86, 100);
  AddItem(spec, L"Button", L"Sample", -1, BS_GROUPBOX, 111, 98, 146, 75);
  // Owner-drawn, so each repaint reaches FontProc as WM_DRAWITEM and ends in DrawSample.
  AddItem(spec, L"Static", L"", kFontSampleId, SS_OWNERDRAW, 117, 110, 134, 57);
  return spec;
}

// Null until WM_INITDIALOG has stored the pointer.
FontDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<FontDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool Effects(const FontDialogState& state) { return (state.request->Flags & CF_EFFECTS) != 0; }

int CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
  // Names that start with "@" are the variants of East Asian faces for vertical text; they are
  // left out.
  if (font->lfFaceName[0] != L'@') reinterpret_cast<std::vector<std::wstring>*>(param)->emplace_back(font->lfFaceName);
  // A result other than zero keeps the enumeration going.
  return 1;
}

// The faces of the screen, each once, in order.
std::vector<std::wstring> ScreenFaces(HDC screen) {
  std::vector<std::wstring> faces;
  LOGFONTW all{};
  // With this character set and an empty face name, a face can be reported once for each character
  // set it supports.
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(screen, &all, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  std::sort(faces.begin(), faces.end());
  // unique removes equal neighbours only, so the sort has to come first.
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageW(dialog, id, message, wParam, lParam);
}

// The colour's entry in the colour combo; a colour of none of the named ones gets its own.
void FillColors(HWND dialog, COLORREF color) {
  for (const NamedColor& named : kColors) {
    const LRESULT index = Send(dialog, kFontColorId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(named.name));
    // The colour itself goes with the row, so ReadControls can take it from there whether it is a
    // named one or the custom one.
    Send(dialog, kFontColorId, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(named.color));
  }
  const auto named =
      std::find_if(std::begin(kColors), std::end(kColors), [&](const NamedColor& c) { return c.color == color; });
  LRESULT chosen = named - std::begin(kColors);
  if (named == std::end(kColors)) {
    chosen = Send(dialog, kFontColorId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Custom"));
    Send(dialog, kFontColorId, CB_SETITEMDATA, static_cast<WPARAM>(chosen), static_cast<LPARAM>(color));
  }
  Send(dialog, kFontColorId, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

void OnInit(HWND dialog, FontDialogState& state) {
  const CHOOSEFONTW& request = *state.request;
  if (request.Flags & CF_INITTOLOGFONTSTRUCT) state.font = *request.lpLogFont;
  // Drops the high byte, so the value can equal one of the RGB colours in kColors.
  state.color = request.rgbColors & 0x00FFFFFF;
  for (const std::wstring& face : state.faces)
    Send(dialog, kFontFaceId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
  const LRESULT face = Send(dialog, kFontFaceId, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(state.font.lfFaceName));
  // A face that is not installed gives -1, which leaves no row selected; ReadControls then keeps
  // the caller's face name.
  Send(dialog, kFontFaceId, LB_SETCURSEL, static_cast<WPARAM>(face), 0);
  for (const FontStyle& style : kStyles)
    Send(dialog, kFontStyleId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style.name));
  // Weights from 600 up count as bold: 700 with italic gives 2 + 1 = 3, "Bold Italic".
  const int style = (state.font.lfWeight >= FW_SEMIBOLD ? 2 : 0) + (state.font.lfItalic ? 1 : 0);
  Send(dialog, kFontStyleId, LB_SETCURSEL, static_cast<WPARAM>(style), 0);
  for (const int size : kSizes) {
    Send(dialog, kFontSizeId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(size).c_str()));
  }
  // The height may be negative, hence the absolute value. A height of -16 at 96 dpi gives 16 * 72
  // / 96 = 12 points; a height of 0 leaves the size field blank.
  state.points = MulDiv(std::abs(state.font.lfHeight), 72, state.dpi);
  if (state.points != 0) SetDlgItemInt(dialog, kFontSizeId, static_cast<UINT>(state.points), FALSE);
  CheckDlgButton(dialog, kFontUnderlineId, state.font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kFontStrikeOutId, state.font.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
  FillColors(dialog, state.color);
  if (!Effects(state)) {
    for (const int id : kEffectIds) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  }
  // Set last, because filling the controls can send commands too, and reading them half filled
  // would overwrite the caller's font.
  state.ready = true;
}

// The font and colour as the controls now show them; what no control shows stays as it was.
void ReadControls(HWND dialog, FontDialogState& state) {
  LOGFONTW& font = state.font;
  const LRESULT face = Send(dialog, kFontFaceId, LB_GETCURSEL, 0, 0);
  if (face != LB_ERR) {
    const std::wstring& name = state.faces[static_cast<size_t>(face)];
    // Cleared in full, so a shorter name leaves nothing of the old one, and the copy of at most
    // LF_FACESIZE - 1 characters stays terminated.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
    std::copy_n(name.begin(), std::min<size_t>(name.size(), LF_FACESIZE - 1), font.lfFaceName);
  }
  const LRESULT style = Send(dialog, kFontStyleId, LB_GETCURSEL, 0, 0);
  if (style != LB_ERR) {
    // The weight becomes exactly normal or bold, so a font passed in at 600 comes back at 700.
    font.lfWeight = kStyles[style].weight;
    font.lfItalic = kStyles[style].italic;
  }
  BOOL number = FALSE;
  const UINT points = GetDlgItemInt(dialog, kFontSizeId, &number, FALSE);
  // An empty field, text that is no number, or 0 keeps the last usable size, so the sample stays
  // as it is while the user types.
  if (number && points > 0) {
    state.points = static_cast<int>(points);
    // A negative height asks for the height of the characters without internal leading, which is
    // what a point size means: 12 points at 96 dpi give -16.
    font.lfHeight = -MulDiv(state.points, state.dpi, 72);
  }
  // Without CF_EFFECTS these controls are hidden, and the caller's underline and strike-out pass
  // through unchanged.
  if (Effects(state)) {
    font.lfUnderline = IsDlgButtonChecked(dialog, kFontUnderlineId) == BST_CHECKED;
    font.lfStrikeOut = IsDlgButtonChecked(dialog, kFontStrikeOutId) == BST_CHECKED;
    const LRESULT color = Send(dialog, kFontColorId, CB_GETCURSEL, 0, 0);
    if (color != CB_ERR)
      state.color = static_cast<COLORREF>(Send(dialog, kFontColorId, CB_GETITEMDATA, static_cast<WPARAM>(color), 0));
  }
  InvalidateRect(GetDlgItem(dialog, kFontSampleId), nullptr, TRUE);
}

void DrawSample(const FontDialogState& state, const DRAWITEMSTRUCT& item) {
  RECT rect = item.rcItem;
  FillRect(item.hDC, &rect, GetSysColorBrush(COLOR_BTNFACE));
  // Made anew for each repaint, since the font may have changed in between.
  HFONT font = CreateFontIndirectW(&state.font);
  HGDIOBJ old = SelectObject(item.hDC, font);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, Effects(state) ? state.color : GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(item.hDC, L"AaBbYyZz", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The old font goes back first, because a font must not be deleted while it is selected into a
  // device context.
  SelectObject(item.hDC, old);
  DeleteObject(font);
}

void OnCommand(HWND dialog, FontDialogState& state, int id) {
  if (id == IDOK) {
    // Reads once more, so the result holds whatever the controls show at this moment.
    ReadControls(dialog, state);
    CHOOSEFONTW& request = *state.request;
    *request.lpLogFont = state.font;
    // Counted in tenths of a point: 12 points are stored as 120.
    request.iPointSize = state.points * 10;
    if (Effects(state)) request.rgbColors = state.color;
    EndDialog(dialog, IDOK);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  } else if (state.ready) {
    ReadControls(dialog, state);
  }
}

INT_PTR FontProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    OnInit(dialog, *reinterpret_cast<FontDialogState*>(lParam));
    return TRUE;
  }
  FontDialogState* state = StateOf(dialog);
  // Messages that come before WM_INITDIALOG find no state and are left to the default handling.
  if (!state) return FALSE;
  if (message == WM_DRAWITEM) {
    DrawSample(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  if (message == WM_COMMAND) {
    OnCommand(dialog, *state, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

DWORD CheckRequest(const CHOOSEFONTW* request) {
  // The size is tested before any other field is read, since a struct of another size may have
  // another layout.
  if (!request || request->lStructSize != sizeof(CHOOSEFONTW)) return CDERR_STRUCTSIZE;
  if (!request->lpLogFont) return CDERR_INITIALIZATION;
  // Custom templates and hooks are refused with an error rather than ignored, so the caller learns
  // they had no effect.
  if (request->Flags & (CF_ENABLETEMPLATE | CF_ENABLETEMPLATEHANDLE)) return CDERR_NOTEMPLATE;
  if (request->Flags & CF_ENABLEHOOK) return CDERR_NOHOOK;
  return 0;
}

}  // namespace
}  // namespace kp::ui

extern "C" BOOL ChooseFontW(LPCHOOSEFONTW lpcf) {
  using namespace kp::ui;
  // Also resets the error of an earlier dialog on this thread to 0 when the request is in order.
  last_error = CheckRequest(lpcf);
  if (last_error != 0) return FALSE;
  return RunCommonDialog([lpcf]() -> INT_PTR {
    FontDialogState state;
    state.request = lpcf;
    HDC screen = GetDC(nullptr);
    state.faces = ScreenFaces(screen);
    // Vertical pixels per inch, the factor between lfHeight and points in both directions.
    state.dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (state.faces.empty()) {
      // Set apart from a plain cancel, which leaves the error at 0, so the caller can tell the two
      // apart.
      last_error = CFERR_NOFONTS;
      return IDCANCEL;
    }
    return DialogFromSpec(FontTemplate(), lpcf->hwndOwner, FontProc, &state);
  });
}
