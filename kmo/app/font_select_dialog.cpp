// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/font_select_dialog.h"

#include "platform/ui/combobox.h"
#include "platform/ui/messages.h"

namespace {

// Edits two text-parameter records in place while the dialog is open. OnInitDialog fills the
// controls from the edited record. After that a control's notification passes the filter in
// OnCommand, OnControlChange writes the matching field, and the change notifier is restarted for
// the dialog's window. WM_TIMER drives that notifier. OnCancel writes the constructor's copies
// back, so both records must outlive the dialog.
constexpr UINT kBoldBitmap = 4066, kItalicBitmap = 4069, kUnderlineBitmap = 4073;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr int kNormalWeight = 400, kBoldWeight = 700;
// Pure magenta is the transparent colour of the text pictures; a text keeps a colour next to it.
constexpr COLORREF kMagenta = 0xFF00FF, kNearMagenta = 0xFE00FF;

void SetupSpin(CSpinEdit& spin, UINT id, CWnd* dialog, float maximum, int value) {
  if (!spin.SubclassDlgItem(id, dialog)) return;
  spin.Setup(0, maximum, 1, 0, FALSE, FALSE, FALSE);
  spin.SetFormat(L"%.0f");
  spin.SetValue(static_cast<float>(value));
}

}  // namespace

// Both pointers are dereferenced here for the snapshots, so neither may be null. Cancel returns to
// the values at construction, not to those at the time the dialog opens.
CKmoFontSelectDlg::CKmoFontSelectDlg(CWnd* parent, SKmoTextParams* editedParams, SKmoTextParams* partnerParams)
    : CDialog(kTemplate, parent),
      edited(editedParams),
      partner(partnerParams),
      editedSnapshot(*editedParams),
      partnerSnapshot(*partnerParams) {}

void CKmoFontSelectDlg::SetNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  notify.Set(window, message, wParam, lParam);
}

// The low four bits hold the column and the bits above them the row, each 0 to 2; positions count
// row by row. For example 0x21 has column 1 and row 2, which gives 2 * 3 + 1 = 7.
int CKmoFontSelectDlg::PositionOfAlign(int align) {
  const int horizontal = align & 0xF, vertical = align >> 4;
  if (align < 0 || horizontal > 2 || vertical > 2) return 0;
  return vertical * 3 + horizontal;
}

// The inverse of PositionOfAlign: 7 gives row 2 and column 1, so 2 * 16 + 1 = 33, which is 0x21.
int CKmoFontSelectDlg::AlignOfPosition(int position) {
  if (position < 0 || position > 8) return 0;
  return (position / 3) * 16 + position % 3;
}

void CKmoFontSelectDlg::SetupStyleButton(CKBitmapButton& button, UINT id, UINT bitmap, bool on) {
  if (!button.SubclassDlgItem(id, this)) return;
  button.SetBitmaps(bitmap, kBitmapMask, FALSE, FALSE);
  button.SetCheck(on ? 1 : 0);
}

BOOL CKmoFontSelectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Filling an edit field can send EN_CHANGE to OnCommand; while this flag is set such notices are
  // swallowed and neither change the record nor restart the notifier.
  initialising = 1;
  if (face.SubclassDlgItem(kFace, this)) {
    face.Init();
    face.SelectString(-1, edited->cFaceName.c_str());
  }
  SetupSpin(size, kSize, this, 999, edited->iSize);
  // Any weight other than 400 shows as bold, and a click on the button then brings it back to 400.
  SetupStyleButton(bold, kBold, kBoldBitmap, edited->iWeight != kNormalWeight);
  SetupStyleButton(italic, kItalic, kItalicBitmap, edited->iItalic != 0);
  SetupStyleButton(underline, kUnderline, kUnderlineBitmap, edited->iUnderline != 0);
  if (textColour.SubclassDlgItem(kTextColour, this)) textColour.SetColor(edited->clTextColor);
  if (outlineColour.SubclassDlgItem(kOutlineColour, this)) outlineColour.SetColor(edited->clOutlineColor);
  SetupSpin(outlineWidth, kOutlineWidth, this, 10, edited->iOutlineWidth);
  if (position.SubclassDlgItem(kPosition, this)) position.SetCorner(PositionOfAlign(edited->dwAlign));
  initialising = 0;
  return TRUE;
}

bool CKmoFontSelectDlg::OnControlChange(UINT id) {
  switch (id) {
    case kBold:
      edited->iWeight = edited->iWeight == kNormalWeight ? kBoldWeight : kNormalWeight;
      bold.SetCheck(edited->iWeight != kNormalWeight ? 1 : 0);
      return true;
    case kItalic:
      edited->iItalic = edited->iItalic ? 0 : 1;
      italic.SetCheck(edited->iItalic);
      return true;
    case kUnderline:
      edited->iUnderline = edited->iUnderline ? 0 : 1;
      underline.SetCheck(edited->iUnderline);
      return true;
    case kSize:
      edited->iSize = static_cast<int>(size.GetValue());
      return true;
    case kOutlineWidth:
      edited->iOutlineWidth = static_cast<int>(outlineWidth.GetValue());
      return true;
    case kTextColour: {
      const COLORREF colour = textColour.GetColor();
      // Only the exact key colour is altered, by one step of blue, so that the text does not
      // vanish as transparent.
      edited->clTextColor = colour == kMagenta ? kNearMagenta : colour;
      return true;
    }
    case kOutlineColour:
      edited->clOutlineColor = outlineColour.GetColor();
      partner->clOutlineColor = edited->clOutlineColor;
      return true;
    case kPosition:
      edited->dwAlign = AlignOfPosition(position.GetCorner());
      return true;
    case kFace: {
      LOGFONTW font{};
      // Without a usable selection the old face name stays, though the change still counts as
      // handled.
      if (face.GetSelectedFont(&font)) edited->cFaceName = font.lfFaceName;
      return true;
    }
    default: return false;
  }
}

BOOL CKmoFontSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  const bool edit = id == kSize || id == kOutlineWidth;
  // One notification code counts per kind of control; other codes, and other ids such as the
  // dialog's closing buttons, go to the base class.
  const bool wanted = edit ? code == EN_CHANGE : id == kFace ? code == CBN_SELCHANGE : code == BN_CLICKED;
  if (wanted && (id == kFace || id == kSize || id == kBold || id == kItalic || id == kUnderline || id == kPosition ||
                 id == kTextColour || id == kOutlineColour || id == kOutlineWidth)) {
    if (!initialising && OnControlChange(id)) CKmoChangeNotify::Restart(m_hWnd);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CKmoFontSelectDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) notify.OnTimer(m_hWnd, wParam);
  return CDialog::WindowProc(message, wParam, lParam);
}

void CKmoFontSelectDlg::OnCancel() {
  *edited = editedSnapshot;
  *partner = partnerSnapshot;
  CDialog::OnCancel();
}
