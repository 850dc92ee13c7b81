// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/transitions_combo.h"

#include "klu/controls/theme/theme_manager.h"
#include "kmo/engine/code_names.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Builds and draws a drop-down list in which family headers and transitions are ordinary entries
// told apart by their item data. CreateFromPlaceholder fills it, and the drawing and selection
// code then asks IsGroupHeader or tests the data itself. WindowProc remembers the direction of the
// last key, and when a choice is accepted OnChildNotify lets SkipHeader use it to move off a
// header.
constexpr int kOpenListHeight = 320;
constexpr int kTextOffset = 2;

// Draws the text opaque over the whole rectangle, offset from its top-left corner, and puts the
// device context's colours back.
void DrawEntryText(HDC dc, const RECT& rect, const CString& text, int textColor, int backColor) {
  const COLORREF oldText = ::SetTextColor(dc, ::GetSysColor(textColor));
  const COLORREF oldBack = ::SetBkColor(dc, ::GetSysColor(backColor));
  ::ExtTextOutW(dc, rect.left + kTextOffset, rect.top + kTextOffset, ETO_OPAQUE | ETO_CLIPPED, &rect, text.GetString(),
                static_cast<UINT>(text.GetLength()), nullptr);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
}

}  // namespace

// Answers -1 when the placeholder is missing or the combo box cannot be created. The rectangle is
// read before the placeholder is destroyed, and the id is then free for the new control.
int CTransitionsComboBox::CreateFromPlaceholder(CWnd* parent, UINT id) {
  const HWND placeholder = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  if (!placeholder) return -1;
  RECT rect{};
  ::GetWindowRect(placeholder, &rect);
  ::DestroyWindow(placeholder);
  ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  // For a drop-down list the window height includes the opened list, so the placeholder's own
  // height would leave it hardly any room.
  rect.bottom = rect.top + kOpenListHeight;
  if (!Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL |
                  CBS_HASSTRINGS,
              rect, parent, id)) {
    return -1;
  }
  ::SendMessageW(m_hWnd, WM_SETFONT, ::SendMessageW(parent->m_hWnd, WM_GETFONT, 0, 0), TRUE);
  int last = -1;
  for (const SKmoTransitionFamily& family : GetTransitionFamilies()) {
    CString caption;
    caption.LoadStringW(family.caption);
    last = AddString(caption);
    SetItemData(last, kHeaderData);
    for (int code = family.first; code <= family.last; ++code) {
      if (code == 1) continue;  // no transition has code 1
      last = AddString(GetTransitionName(code, L"", FALSE));
      SetItemData(last, static_cast<DWORD_PTR>(code));
    }
  }
  return last;
}

BOOL CTransitionsComboBox::IsGroupHeader(int index) {
  // The unsigned comparison covers both ends: -1 turns into the largest unsigned value and so lies
  // past any count.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(GetCount())) return TRUE;
  // All four top bits must be set; a code such as 5 has none of them.
  return (GetItemData(index) & kHeaderData) == kHeaderData;
}

void CTransitionsComboBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  const HDC dc = ::GetDC(m_hWnd);
  // A fresh device context holds the system font, so the dialog font is selected for measuring and
  // the old one put back before release. A text height of 16 gives rows of 18.
  const HGDIOBJ font = ::SelectObject(dc, theThemeManager.GetDialogFont());
  SIZE size{};
  ::GetTextExtentPoint32W(dc, L"W", 1, &size);
  ::SelectObject(dc, font);
  ::ReleaseDC(m_hWnd, dc);
  item->itemHeight = static_cast<UINT>(size.cy + 2);
}

CString CTransitionsComboBox::SelectionText() {
  const int selected = GetCurSel();
  if (selected < 0) return CString();
  CString text;
  GetLBText(selected, text);
  // Walks up from the selection to the nearest header: with a header at 3 and the selection at 5,
  // entry 4 is passed over and the text of 3 is put in front. If no header is found, the bare name
  // is used.
  for (int index = selected; index >= 0; --index) {
    if ((GetItemData(index) & kHeaderData) != kHeaderData) continue;
    CString header;
    GetLBText(index, header);
    return header + L" - " + text;
  }
  return text;
}

void CTransitionsComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
  const int index = static_cast<int>(item->itemID);
  // Windows passes an item id of -1 when there is no entry to draw, which arrives here as a
  // negative index.
  if (index < 0) {
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    DrawEntryText(item->hDC, item->rcItem, SelectionText(), selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT,
                  selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    return;
  }
  // A notice that only the focus changed draws nothing.
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  const bool header = IsGroupHeader(index) != FALSE;
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  int textColor = COLOR_WINDOWTEXT, backColor = !enabled || header ? COLOR_BTNFACE : COLOR_WINDOW;
  // Headers are not highlighted even under the cursor, so they do not look like something to
  // choose.
  if (enabled && !header && (item->itemState & ODS_SELECTED)) {
    textColor = COLOR_HIGHLIGHTTEXT;
    backColor = COLOR_HIGHLIGHT;
  }
  CString text;
  GetLBText(index, text);
  // A header's data is no code, so it shows its own caption in both states.
  const CString shown = GetTransitionName(static_cast<int>(item->itemData), text, !GetDroppedState());
  DrawEntryText(item->hDC, item->rcItem, shown, textColor, backColor);
  if (!header && (item->itemAction & ODA_FOCUS)) ::DrawFocusRect(item->hDC, &item->rcItem);
}

LRESULT CTransitionsComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A key other than Up or Down clears the direction, which SkipHeader treats as downwards.
  if (message == WM_KEYDOWN) m_nKeyDirection = wParam == VK_UP ? -1 : wParam == VK_DOWN ? 1 : 0;
  return CExtComboBox::WindowProc(message, wParam, lParam);
}

BOOL CTransitionsComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Runs before the base class handles the notice, so the base already finds the corrected
  // selection.
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK) SkipHeader();
  return CExtComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

void CTransitionsComboBox::SkipHeader() {
  const int selected = GetCurSel();
  if (!IsGroupHeader(selected)) return;
  // From a header at 4, Up leads to 3 and anything else to 5. A header at 0 has nothing above it,
  // so even Up leads to 1.
  SetCurSel(m_nKeyDirection == -1 && selected > 0 ? selected - 1 : selected + 1);
  // The direction is used up, so a later choice by mouse does not inherit it.
  m_nKeyDirection = 0;
}
