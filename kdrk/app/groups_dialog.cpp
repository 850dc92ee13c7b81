// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/groups_dialog.h"

#include <string>
#include <vector>

#include "kba/registry.h"
#include "kdrk/settings/param_lib.h"
#include "platform/ui/dialog.h"
#include "platform/ui/standard_controls.h"

namespace kdrk {
namespace {

// The rows in order: the title text of the group's panel and its group bit.
struct GroupRow {
  UINT text;
  WORD group;
};
// The position of a row is also the number in its registry value name, so moving or inserting rows
// would attach saved ticks to other groups.
constexpr GroupRow kRows[] = {
    {31240, kGroupExposure},   {31252, kGroupWhiteBalance}, {31248, kGroupSharpness},      {31249, kGroupToneCurve},
    {31236, kGroupColour},     {31245, kGroupNoiseReduction}, {31250, kGroupGeometry},     {31251, kGroupVignetting},
    {31243, kGroupHighlights}, {31244, kGroupShadows},       {31237, kGroupColourShift},   {31242, kGroupGrayscale},
    {31238, kGroupConversion}, {31239, kGroupCameraProfile},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));
constexpr UINT kOkText = 31758, kCancelText = 31753;

CString Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

// Row 3 is stored as GCS3.
std::wstring RowValueName(int row) { return L"GCS" + std::to_wstring(row); }

}  // namespace

LRESULT CSuperCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The high bit of GetKeyState tells that Ctrl is down. Both shortcuts return without the base
  // class, which would otherwise handle the key as well.
  if (message == WM_KEYDOWN && wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
    SelectAll();
    return 0;
  }
  // With one row or none selected, the space bar is left to the base class.
  if (message == WM_KEYDOWN && wParam == VK_SPACE && GetSelCount() > 1) {
    ToggleSelected();
    return 0;
  }
  return CCheckListBox::WindowProc(message, wParam, lParam);
}

void CSuperCheckListBox::SelectAll() {
  // Selects the rows without changing their ticks; the space bar then acts on all of them.
  for (int i = 0; i < GetCount(); ++i) SetSel(i, TRUE);
}

void CSuperCheckListBox::ToggleSelected() {
  const int caret = static_cast<int>(SendMessage(LB_GETCARETINDEX));
  // The caret row decides for the whole selection, so mixed ticks end up equal: if the caret row
  // is ticked, every selected row that is enabled is cleared, otherwise ticked. Without a caret,
  // row 0 decides.
  const int check = GetCheck(caret >= 0 ? caret : 0) == 1 ? 0 : 1;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetSel(i) > 0 && IsEnabled(i)) SetCheck(i, check);
  }
  if (CWnd* parent = GetParent()) {
    // One notification stands for the whole change, sent in the form a check list box uses for a
    // click.
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
  }
}

BOOL CDlgGroupsSettings::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetWindowTextW(m_hWnd, Text(kTitleText));
  // 13 vertical dialog units turned into pixels give a button height that follows the dialog's
  // font.
  RECT unit{0, 0, 0, 13};
  MapDialogRect(&unit);
  const int h = unit.bottom;
  CRect c;
  GetClientRect(&c);
  // Leaves the button height plus 10 pixels below: 5 between frame and buttons and 5 under them.
  const CRect frame(c.left + 5, c.top + 5, c.right - 5, c.bottom - h - 10);
  CFont* font = GetFont();
  frame_.Create(L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME, frame, this, 0xFFFF);
  CRect inner = frame;
  inner.DeflateRect(2, 2);
  list_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | WS_GROUP | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY |
                   LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT,
               inner, this, kListId);
  // Two equal buttons with a gap of about 6 pixels: for a client width of 300, w is 142, so OK
  // covers 5 to 147 and Cancel 153 to 295.
  const int l = c.left + 5, r = c.right - 5, w = (r - l) / 2 - 3;
  const int top = c.bottom - 5 - h, bottom = c.bottom - 5;
  ok_.Create(Text(kOkText), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(l, top, l + w, bottom), this, IDOK);
  cancel_.Create(Text(kCancelText), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(r - w, top, r, bottom), this, IDCANCEL);
  for (CWnd* control : {static_cast<CWnd*>(&frame_), static_cast<CWnd*>(&list_), static_cast<CWnd*>(&ok_),
                        static_cast<CWnd*>(&cancel_)}) {
    // Controls created in code start with the system font, so each is given the dialog's.
    control->SetFont(font, FALSE);
  }
  FillRows();
  list_.SetFocus();
  // FALSE tells the dialog manager to leave the focus on the list, where it was just set.
  return FALSE;
}

void CDlgGroupsSettings::FillRows() {
  for (int row = 0; row < kRowCount; ++row) {
    const int index = list_.AddString(Text(kRows[row].text));
    list_.SetItemData(index, kRows[row].group);
  }
  list_.SetItemHeight(0, list_.GetItemHeight(0) + 4);
  // The list is not sorted, so a list index equals the row in kRows. Without a registry key every
  // group starts ticked.
  for (int row = 0; row < kRowCount; ++row) {
    const int tick = registry_key_.IsEmpty() ? 1 : KbaLoadRegIntW(registry_key_, RowValueName(row).c_str(), 1, 0, 1, 0);
    list_.SetCheck(row, tick);
  }
}

void CDlgGroupsSettings::OnOK() {
  mask_ = 0;
  const bool keep = !registry_key_.IsEmpty();
  if (keep) KbaSaveRegIntW(registry_key_, L"GCSCnt", list_.GetCount(), 0);
  for (int row = 0; row < list_.GetCount(); ++row) {
    const int tick = list_.GetCheck(row);
    // Only a full tick adds the group's bit, which FillRows stored as the item data. With nothing
    // ticked the mask stays 0.
    if (tick == 1) mask_ |= static_cast<int>(list_.GetItemData(row));
    if (keep) KbaSaveRegIntW(registry_key_, RowValueName(row).c_str(), tick, 0);
  }
  CDialog::OnOK();
}

int RunGroupsDialog(CWnd* parent, const wchar_t* registry_key) {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_3DLOOK | DS_FIXEDSYS;
  spec.ex_style = WS_EX_DLGMODALFRAME;
  spec.cx = 200;
  spec.cy = 190;
  // Kept in a local until DoModal returns, because InitModalIndirect stores only the pointer to
  // the template.
  const std::vector<std::byte> bytes = kp::ui::DialogTemplateBytes(spec);
  CDlgGroupsSettings dialog(registry_key);
  if (!dialog.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), parent)) return 0;
  // A result of 0 means cancelled, not created, or confirmed without a tick; the caller cannot
  // tell these apart.
  return dialog.DoModal() == IDOK ? dialog.Mask() : 0;
}

}  // namespace kdrk
