// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/ext_combo_box.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/user.h"

namespace {

// Room beside the longest entry, besides the list's borders and scroll bar.
constexpr int kEntryMargin = 6;

int Width(const RECT& rect) { return rect.right - rect.left; }

}  // namespace

BOOL CExtComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    // The width is set while the notification is handled, just before the list becomes visible.
    if (HIWORD(wParam) == CBN_DROPDOWN) FitDroppedWidth();
    if (HIWORD(wParam) == CBN_CLOSEUP) ::SetFocus(m_hWnd);
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

void CExtComboBox::FitDroppedWidth() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  RECT box{};
  ::GetWindowRect(m_hWnd, &box);
  const int count = GetCount();
  // With no entries to measure, the list gets the box's own width.
  if (count <= 0) {
    SetDroppedWidth(static_cast<UINT>(Width(box)));
    return;
  }
  const HDC dc = ::GetDC(m_hWnd);
  // Text extents depend on the selected font, so the dialog font has to be in the DC before the
  // loop measures.
  const HGDIOBJ previous = SelectObject(dc, theThemeManager.GetDialogFont());
  int longest = 0;
  for (int index = 0; index < count; ++index) {
    // A failed length query returns -1; clamped to 0 it still leaves room for the terminator, and
    // the entry measures as empty.
    std::vector<wchar_t> text(static_cast<size_t>(std::max(GetLBTextLen(index), 0)) + 1, L'\0');
    GetLBText(index, text.data());
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(wcslen(text.data())), &extent);
    longest = std::max(longest, static_cast<int>(extent.cx));
  }
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  int borders = 0;
  if (GetComboBoxInfo(&info) && info.hwndList) {
    RECT window{}, client{};
    ::GetWindowRect(info.hwndList, &window);
    ::GetClientRect(info.hwndList, &client);
    // Window width less client width covers both borders and a visible vertical scroll bar.
    borders = Width(window) - Width(client);
  }
  // For a box of 120, a longest entry of 200 and borders of 19 this gives 200 + 19 + 6 = 225; a
  // longest entry of 50 gives 75, so the box's 120 wins.
  SetDroppedWidth(static_cast<UINT>(std::max(Width(box), longest + borders + kEntryMargin)));
  SelectObject(dc, previous);
  ::ReleaseDC(m_hWnd, dc);
}
