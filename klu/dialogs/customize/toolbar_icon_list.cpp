// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize/toolbar_icon_list.h"

#include <algorithm>
#include <cstdint>

#include "klu/shell/shell_helpers.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/user.h"

namespace {

// One list control serves as both of the sheet's button lists, and each row packs a command and a
// button type into its data pointer. Fill turns tool bar entries into rows and Buttons turns the
// rows back into entries, so the rows themselves are the working copy of the bar. The mode must be
// set before Fill: it decides whether an end row is added, and IsEndRow then takes the last row
// for it by position alone. The drawing overrides paint the shaded icon band and the separator
// rows.
constexpr UINT kSeparatorText = 31559;
constexpr UINT kEndText = 31554;
// A row's data holds the command in its low 32 bits and the button type above them.
constexpr int kTypeShift = 32;

// The subtraction is done in int, so channel 20 less 30 gives -10 and clamps to 0 instead of
// wrapping round to a bright 246.
BYTE Darker(BYTE channel, int amount) { return static_cast<BYTE>(std::clamp(channel - amount, 0, 255)); }

COLORREF Darker(COLORREF color, int amount) {
  return RGB(Darker(GetRValue(color), amount), Darker(GetGValue(color), amount), Darker(GetBValue(color), amount));
}

}  // namespace

CToolBarIconListCtrl::CToolBarIconListCtrl()
    : m_strSeparator(LoadText(kSeparatorText).c_str()), m_strEnd(LoadText(kEndText).c_str()) {
  EnableKeyboardFocus(TRUE);
  SetLargeIcons(FALSE);
}

void CToolBarIconListCtrl::SetMode(int mode) {
  m_nMode = mode;
  EnableDrag(mode == kCurrentMode);
}

// A null row gives 0, the same as a separator, so a caller that must tell them apart tests for
// null first.
int CToolBarIconListCtrl::RowCommand(const ExtListItem* row) {
  return row != nullptr ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(row->data) & 0xFFFFFFFF) : 0;
}

int CToolBarIconListCtrl::RowType(const ExtListItem* row) {
  return row != nullptr ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(row->data) >> kTypeShift) : 0;
}

// Both halves pass through uint32_t so that a negative value cannot spread its sign bits into the
// other half. Command 5 with type 2 is stored as 0x0000000200000005.
void CToolBarIconListCtrl::SetRowType(ExtListItem* row, int type) {
  const uint64_t command = static_cast<uint32_t>(RowCommand(row));
  row->data = reinterpret_cast<void*>(static_cast<uintptr_t>(command | (uint64_t{static_cast<uint32_t>(type)} << kTypeShift)));
}

ExtListItem* CToolBarIconListCtrl::NewButtonRow(const SExtToolBarEntry& button) const {
  const CString text = button.id == 0 ? m_strSeparator : ToolBarCommandText(button.id);
  ExtListItem* row = NewExtListItem(text.GetString());
  row->file = new CString(text);
  // The list draws a row's icon by its command; a separator has none.
  row->icon = button.id;
  // The command has to be in place before SetRowType, which reads it back from the data and keeps
  // it.
  row->data = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(button.id)));
  SetRowType(row, button.kind);
  return row;
}

// The test for index >= 0 matters in an empty list, where the count less one is -1 and would match
// a "no row" index.
bool CToolBarIconListCtrl::IsEndRow(int index) const {
  return m_nMode == kCurrentMode && index >= 0 && index == GetItemCount() - 1;
}

void CToolBarIconListCtrl::Fill(const std::vector<SExtToolBarEntry>& buttons) {
  DeleteAllItems();
  for (const SExtToolBarEntry& button : buttons) AddItem(NewButtonRow(button), FALSE, FALSE);
  if (m_nMode == kCurrentMode) {
    ExtListItem* end = NewExtListItem(m_strEnd.GetString());
    end->file = new CString(m_strEnd);
    AddItem(end, FALSE, FALSE);
    SetCurSel(0, FALSE, FALSE);
  }
  RecalcLayout();
  RedrawWnd(this);
}

std::vector<SExtToolBarEntry> CToolBarIconListCtrl::Buttons() const {
  std::vector<SExtToolBarEntry> buttons;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (IsEndRow(i)) continue;
    // A separator comes back with command 0, which NewButtonRow turns into a separator again.
    buttons.push_back(SExtToolBarEntry{1, RowCommand(GetItem(i)), RowType(GetItem(i))});
  }
  return buttons;
}

// A band as wide as the icon cell darkens from left to right; the rest is the window colour.
void CToolBarIconListCtrl::DrawBackground(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const COLORREF window = ::GetSysColor(COLOR_WINDOW);
  // The band is never wider than the client area, so in a very narrow list the remaining rectangle
  // is empty rather than reversed.
  const int band = std::min<int>(rowHeight + 2, client.right - client.left);
  const COLORREF left = Darker(window, 30);
  const COLORREF right = Darker(window, 5);
  for (int x = 0; x < band; ++x) {
    // Blends linearly from a at x = 0 to b at the last column. With 225 and 250 over 21 columns, x
    // = 10 gives 237. The max keeps a band of one column from dividing by zero.
    const auto mix = [&](BYTE a, BYTE b) { return static_cast<BYTE>(a + (b - a) * x / std::max(band - 1, 1)); };
    const RECT column{client.left + x, client.top, client.left + x + 1, client.bottom};
    const HBRUSH brush = ::CreateSolidBrush(RGB(mix(GetRValue(left), GetRValue(right)),
                                                mix(GetGValue(left), GetGValue(right)),
                                                mix(GetBValue(left), GetBValue(right))));
    ::FillRect(dc, &column, brush);
    ::DeleteObject(brush);
  }
  const RECT rest{client.left + band, client.top, client.right, client.bottom};
  const HBRUSH brush = ::CreateSolidBrush(window);
  ::FillRect(dc, &rest, brush);
  ::DeleteObject(brush);
}

// A separator row shows its label between two grey lines.
void CToolBarIconListCtrl::DrawLabel(HDC dc, int index, BOOL selected, const RECT* rect) {
  const ExtListItem* row = GetItem(index);
  // The end row is tested separately because its command may read as 0 too, and it must keep the
  // ordinary label.
  if (row == nullptr || RowCommand(row) != 0 || IsEndRow(index)) {
    CExtListCtrl::DrawLabel(dc, index, selected, rect);
    return;
  }
  const RECT bounds = GetItemRect(index);
  const RECT icon = GetIconRect(index);
  RECT text = rect != nullptr ? *rect : GetTextRect(index);
  text.left = std::max(text.left, icon.right);
  CExtListCtrl::DrawItemLabel(dc, index, selected, row->enabled, &text);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, m_strSeparator.GetString(), m_strSeparator.GetLength(), &extent);
  // The lines run half a row height above the row's bottom: with a bottom of 40 and a row height
  // of 20, y is 30.
  const int y = bounds.bottom - rowHeight / 2;
  const HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_GRAYTEXT));
  // The old pen is selected back before the new one is deleted, as GDI requires of an object in
  // use by a DC.
  const HGDIOBJ previous = ::SelectObject(dc, pen);
  ::MoveToEx(dc, bounds.left, y, nullptr);
  ::LineTo(dc, icon.right, y);
  ::MoveToEx(dc, text.left + extent.cx + 2, y, nullptr);
  ::LineTo(dc, bounds.right, y);
  ::SelectObject(dc, previous);
  ::DeleteObject(pen);
}
