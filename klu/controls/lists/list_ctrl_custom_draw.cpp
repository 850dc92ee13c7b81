// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/list_ctrl_custom_draw.h"

#include "platform/ui/notify.h"

// Answers the list view's own custom-draw notifications, which come back to the control through
// OnChildNotify, by asking virtual hooks and folding their replies into one CDRF_ value.
// OnCustomDraw picks the hooks by draw stage; the two pre-paint helpers collect flags in an
// Answers, and the final return turns these into bits. A replaced font waits in a member from an
// item's pre-paint to its post-paint, so those two stages belong together on one device context.
BOOL CListCtrlWithCustomDraw::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* notify = reinterpret_cast<const NMHDR*>(lParam);
  if (message == WM_NOTIFY && notify != nullptr && notify->code == NM_CUSTOMDRAW && notify->hwndFrom == m_hWnd) {
    const LRESULT answer = OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    if (pResult != nullptr) *pResult = answer;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

void CListCtrlWithCustomDraw::SetColour(COLORREF& colour, COLORREF wanted) {
  if (wanted != CLR_DEFAULT) colour = wanted;
}

bool CListCtrlWithCustomDraw::SelectFont(HDC dc, HFONT font, HGDIOBJ& saved) {
  if (font == nullptr) return false;
  saved = ::SelectObject(dc, font);
  return true;
}

// Clearing `saved` makes a second call do nothing, and a stage whose hook gave no font passes
// through without touching the device context.
void CListCtrlWithCustomDraw::RestoreFont(HDC dc, HGDIOBJ& saved) {
  if (saved != nullptr) ::SelectObject(dc, saved);
  saved = nullptr;
}

// Colours and font are settled before DrawItem is asked, so a derived DrawItem finds its font
// already selected. The saved font is cleared first because OnCustomDraw tests it afterwards to
// decide on CDRF_NEWFONT.
void CListCtrlWithCustomDraw::ItemPrePaint(NMLVCUSTOMDRAW& draw, CDC* dc, int item, UINT state, Answers& answers) {
  const LPARAM param = draw.nmcd.lItemlParam;
  m_hOldItemFont = nullptr;
  answers.postPaint = IsItemPostPaintNotifyWanted(item, state, param);
  answers.subItems = IsSubItemNotifyWanted(item, state, param);
  SetColour(draw.clrText, GetItemTextColor(item, state, param));
  SetColour(draw.clrTextBk, GetItemBkColor(item, state, param));
  // A selected font forces the post-paint notification even when the hook declined it: RestoreFont
  // runs in that stage, and without it the font would stay selected for later items.
  if (SelectFont(draw.nmcd.hdc, GetItemFont(item, state, param), m_hOldItemFont)) answers.postPaint = true;
  if (IsItemDrawn(item, state, param)) answers.skip = DrawItem(dc, item, state, param);
}

void CListCtrlWithCustomDraw::SubItemPrePaint(NMLVCUSTOMDRAW& draw, CDC* dc, int item, UINT state, Answers& answers) {
  const LPARAM param = draw.nmcd.lItemlParam;
  const int sub = draw.iSubItem;
  m_hOldSubItemFont = nullptr;
  answers.postPaint = IsSubItemPostPaintNotifyWanted(item, sub, state, param);
  SetColour(draw.clrText, GetSubItemTextColor(item, sub, state, param));
  SetColour(draw.clrTextBk, GetSubItemBkColor(item, sub, state, param));
  if (SelectFont(draw.nmcd.hdc, GetSubItemFont(item, sub, state, param), m_hOldSubItemFont)) answers.postPaint = true;
  if (IsSubItemDrawn(item, sub, state, param)) answers.skip = DrawSubItem(dc, item, sub, state, param);
}

LRESULT CListCtrlWithCustomDraw::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
  const int item = static_cast<int>(draw.nmcd.dwItemSpec);
  // The list's own selection, whatever the notification says.
  UINT state = draw.nmcd.uItemState & ~static_cast<UINT>(CDIS_SELECTED);
  if (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) state |= CDIS_SELECTED;
  CDC* dc = CDC::FromHandle(draw.nmcd.hdc);
  const LPARAM param = draw.nmcd.lItemlParam;
  Answers answers;
  bool newFont = false;
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // A paint pass starts without saved fonts, so that a handle left by a pass that ended early
      // is not selected into this device context.
      m_hOldItemFont = nullptr;
      m_hOldSubItemFont = nullptr;
      answers.postPaint = IsPostPaintNotifyWanted();
      answers.items = IsItemNotifyWanted();
      if (IsPrePaintDrawn()) answers.skip = DrawPrePaint(dc);
      break;
    case CDDS_POSTPAINT:
      if (IsPostPaintDrawn()) DrawPostPaint(dc);
      break;
    case CDDS_ITEMPREPAINT:
      ItemPrePaint(draw, dc, item, state, answers);
      // An item with its own font and no other wish thus answers CDRF_NOTIFYPOSTPAINT |
      // CDRF_NEWFONT, 0x10 | 0x02 = 0x12.
      newFont = m_hOldItemFont != nullptr;
      break;
    case CDDS_ITEMPOSTPAINT:
      RestoreFont(draw.nmcd.hdc, m_hOldItemFont);
      if (IsItemPostPaintDrawn()) DrawItemPostPaint(dc, item, state, param);
      break;
    case CDDS_SUBITEMPREPAINT:
      SubItemPrePaint(draw, dc, item, state, answers);
      newFont = m_hOldSubItemFont != nullptr;
      break;
    case CDDS_SUBITEMPOSTPAINT:
      RestoreFont(draw.nmcd.hdc, m_hOldSubItemFont);
      if (IsSubItemPostPaintDrawn()) DrawSubItemPostPaint(dc, item, draw.iSubItem, state, param);
      break;
    default: break;
  }
  // The list view draws with a font selected here only when told so.
  return (answers.postPaint ? CDRF_NOTIFYPOSTPAINT : 0) | (answers.items ? CDRF_NOTIFYITEMDRAW : 0) |
         (answers.subItems ? CDRF_NOTIFYSUBITEMDRAW : 0) | (answers.skip ? CDRF_SKIPDEFAULT : 0) |
         (newFont ? CDRF_NEWFONT : 0);
}
