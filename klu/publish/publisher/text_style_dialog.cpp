// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/text_style_dialog.h"

#include <cwchar>
#include <utility>

#include "kba/code_pages.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/publish/publisher/charset_list.h"
#include "klu/publish/publisher/frame_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

// Shows a text style, its frame switch and its text template in the dialog's controls and reads
// them back on OK. OnInitDialog fills the controls from style_, which stays constant; OnOK writes
// into result_, which starts as a copy of style_, so a value that cannot be read from a control
// can fall back on the stored one. The text is replaced on OK, while the frame dialog works
// directly on frame_. In between, OnCommand keeps dependent controls in step: the character sets
// follow the font, and the frame button follows its switch.
constexpr int kSizes[] = {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr COLORREF kFieldBitmapMask = 0xC0C0C0;

// CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected, so callers test the result
// for being below zero.
LRESULT Selected(HWND combo) { return ::SendMessageW(combo, CB_GETCURSEL, 0, 0); }

// The selected index, or the stored value when nothing is selected.
int SelectedOr(HWND combo, int stored) {
  const LRESULT item = Selected(combo);
  return item >= 0 ? static_cast<int>(item) : stored;
}

}  // namespace

CPublishDTITextDlg::CPublishDTITextDlg(CWnd* parent, const GridTextStyle& style, const GridFrameStyle& frame,
                                       std::wstring text, int units, int fieldKind, std::wstring samplePath)
    : CDialog(kTemplate, parent),
      style_(style),
      frame_(frame),
      text_(std::move(text)),
      units_(units),
      fieldKind_(fieldKind),
      samplePath_(std::move(samplePath)),
      result_(style) {}

BOOL CPublishDTITextDlg::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

BOOL CPublishDTITextDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ExecuteDlgInit(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  if (fieldButton_.SubclassDlgItem(kFieldButton, this)) fieldButton_.SetBitmaps(kFieldBitmap, kFieldBitmapMask, FALSE, FALSE);
  lineSpacing_.CreateFromPlaceholderInt(kLineSpacing, this, 50, 500, 1, L"%3.0f %%", 0, FALSE);
  // The font list has to be filled before SelectFace searches it, and the face selected before the
  // character sets of the selected font are shown.
  if (fonts_.SubclassDlgItem(kFont, this)) fonts_.Init();
  SelectFace();
  ShowCharSetsOfSelectedFont(fonts_, ::GetDlgItem(m_hWnd, kCharSet), style_.charset);
  ShowSize();
  ::SendDlgItemMessageW(m_hWnd, kHorizontal, CB_SETCURSEL, static_cast<WPARAM>(style_.horzAlignment), 0);
  ::SendDlgItemMessageW(m_hWnd, kVertical, CB_SETCURSEL, static_cast<WPARAM>(style_.vertAlignment), 0);
  ::CheckDlgButton(m_hWnd, kBold, style_.bold ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kItalic, style_.italic ? BST_CHECKED : BST_UNCHECKED);
  if (colour_.SubclassDlgItem(kColour, this)) colour_.ModifyStyle(0, BS_OWNERDRAW);
  colour_.SetColor(static_cast<COLORREF>(style_.clrText));
  // The style holds a factor and the field whole percent; adding 0.5 before the cast rounds to the
  // nearest, so 1.5 shows as 150 and 1.254 as 125.
  lineSpacing_.SetValue(static_cast<float>(static_cast<int>(style_.lineSpacing * 100 + 0.5f)));
  ::CheckDlgButton(m_hWnd, kFrameSwitch, style_.useBk ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(m_hWnd, kFrameButton), style_.useBk);
  const HWND edit = ::GetDlgItem(m_hWnd, kText);
  ::SetWindowTextW(edit, text_.c_str());
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  ::SetFocus(edit);
  return FALSE;  // the focus is in the text
}

// The entry whose text is the face exactly, letter case included.
void CPublishDTITextDlg::SelectFace() {
  // Clearing the selection first means that a face missing from the list leaves none selected,
  // which OnOK takes as a sign to keep the stored face.
  fonts_.SetCurSel(-1);
  for (int item = 0; item < fonts_.GetCount(); ++item) {
    CString text;
    fonts_.GetLBText(item, text);
    if (style_.faceName != text.GetString()) continue;
    fonts_.SetCurSel(item);
    return;
  }
}

// The seventeen sizes; a size not among them shows as text with none selected.
void CPublishDTITextDlg::ShowSize() {
  const HWND list = ::GetDlgItem(m_hWnd, kSize);
  for (int size : kSizes) {
    const std::wstring text = kp::FormatW(L"%i", size);
    const LRESULT item = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A negative answer is an error and no index; the size is then left out of the list.
    if (item < 0) continue;
    ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(item), size);
    // The comparison is exact: 12.0 selects the entry 12, while 10.5 equals no entry and is
    // written as text below.
    if (static_cast<float>(size) == style_.textSize) ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  }
  if (Selected(list) >= 0) return;
  ::SetWindowTextW(list, kp::FormatW(L"%3.1f", static_cast<double>(style_.textSize)).c_str());
}

void CPublishDTITextDlg::OpenFrameDialog() {
  // The frame dialog gets the address of frame_, so what it writes there is what GetFrameStyle
  // returns.
  CPublishDTIBKDlg dialog(this, &frame_, units_);
  dialog.DoModal();
}

void CPublishDTITextDlg::InsertField() {
  // Page fields come from a popup menu; a different kind takes its fields from the photo at
  // samplePath_.
  if (fieldKind_ == kPageFields) {
    ShowPlaceholderMenu(this, kPageFieldMenu, kFieldButton, kText);
    return;
  }
  InsertItemTextIntoEdit(this, 1, 0, kText, samplePath_.c_str(), nullptr);
}

BOOL CPublishDTITextDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kFont && code == CBN_SELCHANGE) KeepCharSetOfSelectedFont(fonts_, ::GetDlgItem(m_hWnd, kCharSet));
  if (id == kFrameSwitch && code == BN_CLICKED) ::EnableWindow(::GetDlgItem(m_hWnd, kFrameButton), Checked(kFrameSwitch));
  if (id == kFrameButton && code == BN_CLICKED) OpenFrameDialog();
  if (id == kFieldButton && code == BN_CLICKED) InsertField();
  // The base class still gets each command after the handling above, which is how the OK button
  // leads to OnOK.
  return CDialog::OnCommand(wParam, lParam);
}

// An alignment whose list has no selection (its stored value lay outside the list) keeps the
// stored value; without a selected font the face stays as it was.
void CPublishDTITextDlg::OnOK() {
  const HWND sizes = ::GetDlgItem(m_hWnd, kSize);
  const LRESULT size = Selected(sizes);
  // A listed size comes from its item data; otherwise the typed text is parsed, so "10.5" gives
  // 10.5 and text without a leading number gives 0.
  result_.textSize = size >= 0 ? static_cast<float>(::SendMessageW(sizes, CB_GETITEMDATA, size, 0))
                               : static_cast<float>(std::wcstod(WindowTextOf(sizes).c_str(), nullptr));
  const HWND charsets = ::GetDlgItem(m_hWnd, kCharSet);
  const LRESULT charset = Selected(charsets);
  // With no character set selected the user's default is taken, not the stored one as for the
  // alignments.
  result_.charset = charset >= 0 ? static_cast<BYTE>(::SendMessageW(charsets, CB_GETITEMDATA, charset, 0) & 0xFF)
                                 : KvdGetUserDefaultCharSet();
  result_.horzAlignment = SelectedOr(::GetDlgItem(m_hWnd, kHorizontal), style_.horzAlignment);
  result_.vertAlignment = SelectedOr(::GetDlgItem(m_hWnd, kVertical), style_.vertAlignment);
  if (fonts_.GetCurSel() >= 0) {
    CString face;
    fonts_.GetLBText(fonts_.GetCurSel(), face);
    result_.faceName = face.GetString();
  }
  text_ = WindowTextOf(::GetDlgItem(m_hWnd, kText));
  result_.bold = Checked(kBold);
  result_.italic = Checked(kItalic);
  result_.clrText = static_cast<int>(colour_.GetColor());
  // Percent goes back to a factor, so 150 becomes 1.5.
  result_.lineSpacing = lineSpacing_.GetValue() / 100;
  result_.useBk = Checked(kFrameSwitch);
  // The base call ends the dialog, so the controls have to be read before it.
  CDialog::OnOK();
}
