// SPDX-License-Identifier: GPL-3.0-or-later
// The check list box: an owner-drawn list box (LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE
// with LBS_HASSTRINGS) that draws a check box before each item and keeps each item's check
// state and whether it is enabled beside the item, leaving the item data to the owner. A
// click on a box of an enabled item, or Space on the selected item, changes its check as
// the check style says and tells the parent with CLBN_CHKCHANGE.
#pragma once

#include <vector>

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxtypes.h"
#include "platform/win/export.h"

// WM_COMMAND notification: an item's check changed by the user.
constexpr WORD CLBN_CHKCHANGE = 40;

class KPLATFORM_API CCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CCheckListBox)

 public:
  CCheckListBox() = default;
  using CListBox::Create;
  // Adds LBS_OWNERDRAWFIXED when neither owner-draw style is given, and LBS_HASSTRINGS.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // BS_CHECKBOX, BS_AUTOCHECKBOX (the default), BS_3STATE or BS_AUTO3STATE.
  void SetCheckStyle(UINT nStyle);
  UINT GetCheckStyle() const { return checkStyle; }
  // 0 unchecked, 1 checked, 2 indeterminate; nothing for an index without an item.
  void SetCheck(int nIndex, int nCheck);
  int GetCheck(int nIndex) const;
  void Enable(int nIndex, BOOL bEnabled = TRUE);
  BOOL IsEnabled(int nIndex) const;

  // The box's rectangle within an item: the standard one is a square of the box size at the
  // item's left, centred in its height.
  virtual CRect OnGetCheckPosition(CRect rectItem, CRect rectCheckBox);
  // Draws the item's text in the area right of the box.
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // Makes the item at least as high as the box.
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  struct ItemCheck {
    int check = 0;
    BOOL enabled = TRUE;
  };
  int MinimumItemHeight() const;
  void InvalidateItem(int index);
  CRect CheckRectOf(const RECT& item);
  void PreDrawItem(LPDRAWITEMSTRUCT draw);
  // Moves the check of an enabled item on as the style says and tells the parent.
  void ToggleByUser(int index);
  void TrackItems(UINT message, WPARAM wParam, LRESULT result);

  UINT checkStyle = BS_AUTOCHECKBOX;
  std::vector<ItemCheck> checks;  // one per item, in the list's order
};
