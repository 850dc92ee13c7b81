// SPDX-License-Identifier: GPL-3.0-or-later
// A list view that answers its own custom-draw notifications by asking virtual hooks, so that a
// derived list overrides only the stages it cares about: whether items and sub-items are to be
// announced, colours and fonts per item or sub-item, and drawing before or after the default
// painting. Hooks receive the item state with the selected bit as the list reports it. A font a
// hook returns belongs to the derived class; the list selects it for that item (or sub-item)
// alone and selects the earlier font back afterwards. User-interface thread only.
#pragma once

#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/afxlist.h"
#include "platform/ui/image_list.h"
#include "platform/ui/list_view.h"

class CListCtrlWithCustomDraw : public CListCtrl {
 public:
  CListCtrlWithCustomDraw() = default;

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  // The answer to one custom-draw notification.
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);

  // The whole control, before and after the items.
  virtual BOOL IsPrePaintDrawn() { return FALSE; }
  virtual BOOL DrawPrePaint(CDC*) { return FALSE; }  // TRUE skips the default painting
  virtual BOOL IsItemNotifyWanted() { return FALSE; }
  virtual BOOL IsPostPaintNotifyWanted() { return FALSE; }
  virtual BOOL IsPostPaintDrawn() { return FALSE; }
  virtual void DrawPostPaint(CDC*) {}

  // One item.
  virtual HFONT GetItemFont(int, UINT, LPARAM) { return nullptr; }
  virtual COLORREF GetItemTextColor(int, UINT, LPARAM) { return CLR_DEFAULT; }
  virtual COLORREF GetItemBkColor(int, UINT, LPARAM) { return CLR_DEFAULT; }
  virtual BOOL IsItemDrawn(int, UINT, LPARAM) { return FALSE; }
  virtual BOOL DrawItem(CDC*, int, UINT, LPARAM) { return FALSE; }  // TRUE skips the default painting
  virtual BOOL IsSubItemNotifyWanted(int, UINT, LPARAM) { return FALSE; }
  virtual BOOL IsItemPostPaintNotifyWanted(int, UINT, LPARAM) { return FALSE; }
  virtual BOOL IsItemPostPaintDrawn() { return FALSE; }
  virtual void DrawItemPostPaint(CDC*, int, UINT, LPARAM) {}

  // One sub-item of a report row.
  virtual HFONT GetSubItemFont(int, int, UINT, LPARAM) { return nullptr; }
  virtual COLORREF GetSubItemTextColor(int, int, UINT, LPARAM) { return CLR_DEFAULT; }
  virtual COLORREF GetSubItemBkColor(int, int, UINT, LPARAM) { return CLR_DEFAULT; }
  virtual BOOL IsSubItemDrawn(int, int, UINT, LPARAM) { return FALSE; }
  virtual BOOL DrawSubItem(CDC*, int, int, UINT, LPARAM) { return FALSE; }  // TRUE skips the default painting
  virtual BOOL IsSubItemPostPaintNotifyWanted(int, int, UINT, LPARAM) { return FALSE; }
  virtual BOOL IsSubItemPostPaintDrawn() { return FALSE; }
  virtual void DrawSubItemPostPaint(CDC*, int, int, UINT, LPARAM) {}

 private:
  // The answers one stage collects.
  struct Answers {
    bool postPaint = false;
    bool items = false;
    bool subItems = false;
    bool skip = false;
  };
  void ItemPrePaint(NMLVCUSTOMDRAW& draw, CDC* dc, int item, UINT state, Answers& answers);
  void SubItemPrePaint(NMLVCUSTOMDRAW& draw, CDC* dc, int item, UINT state, Answers& answers);
  // CLR_DEFAULT leaves the list view's own colour in the notification.
  static void SetColour(COLORREF& colour, COLORREF wanted);
  // Selects `font` (when there is one) and keeps the font it replaced in `saved`.
  static bool SelectFont(HDC dc, HFONT font, HGDIOBJ& saved);
  static void RestoreFont(HDC dc, HGDIOBJ& saved);

  HGDIOBJ m_hOldItemFont = nullptr;
  HGDIOBJ m_hOldSubItemFont = nullptr;
};
