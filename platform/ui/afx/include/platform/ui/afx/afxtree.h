// SPDX-License-Identifier: GPL-3.0-or-later
// The tree view class: the wrappers answer what their messages answer.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxtypes.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/image_list.h"
#include "platform/ui/tree_view.h"
#include "platform/win/export.h"

// Drives a tree view window through typed calls: the inline methods turn handles, codes and
// structures into TVM_ messages, while the items themselves stay in the control. Navigation
// funnels through GetNextItem and selection through Select, both steered by a TVGN_ code. Check
// boxes are kept as state images, so they travel through the item state calls, and label editing
// hands back a CEdit looked up from the edit's window handle. A window must be attached first, and
// an HTREEITEM is meaningful only to the control that issued it, until that item is deleted.
class KPLATFORM_API CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  CTreeCtrl() = default;
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  HTREEITEM InsertItem(const TVINSERTSTRUCT* pInsert) {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pInsert)));
  }
  HTREEITEM InsertItem(UINT nMask, LPCWSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  HTREEITEM InsertItem(LPCWSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  // Watch overload choice: InsertItem(text, 0, 0) lands here, because a literal 0 is an exact
  // match for int, while InsertItem(text, nullptr, TVI_LAST) takes the overload with handles.
  HTREEITEM InsertItem(LPCWSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST);
  BOOL DeleteItem(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem))); }
  // TVI_ROOT stands for the invisible root above the top-level items, so deleting it empties the
  // tree and every handle held by the caller becomes stale.
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  BOOL Expand(HTREEITEM hItem, UINT nCode) {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)));
  }
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
  UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
  UINT GetIndent() const { return static_cast<UINT>(SendMessage(TVM_GETINDENT)); }
  void SetIndent(UINT nIndent) { SendMessage(TVM_SETINDENT, nIndent); }
  // nImageList picks the list: TVSIL_NORMAL for item images, TVSIL_STATE for the state images that
  // check boxes are drawn from.
  HIMAGELIST GetImageList(int nImageList) const {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(nImageList)));
  }
  HIMAGELIST SetImageList(HIMAGELIST hImageList, int nImageListType) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(hImageList)));
  }
  // Null means that no item has the relation. To walk one level, start with GetChildItem and
  // repeat GetNextSiblingItem until it answers null; fetch the next sibling before deleting the
  // current item.
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
  }
  // The root, first visible, caret and drop highlight queries concern the whole control, so no
  // starting item is passed.
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  BOOL ItemHasChildren(HTREEITEM hItem) const;
  BOOL Select(HTREEITEM hItem, UINT nCode) {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
  }
  // TVGN_CARET moves the real selection, whereas TVGN_DROPHILITE in SelectDropTarget only draws
  // the item as a drop target. A null item clears the one or the other.
  BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
  BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
  // pItem works both ways: the caller fills hItem and mask, plus pszText and cchTextMax when text
  // is wanted, and the control writes the requested fields.
  BOOL GetItem(TVITEM* pItem) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
  BOOL SetItem(const TVITEM* pItem) { return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
  CString GetItemText(HTREEITEM hItem) const;
  BOOL SetItemText(HTREEITEM hItem, LPCWSTR lpszItem);
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
  // GetCheck shifts this answer right by 12 and compares it with 2, so it depends on the mask
  // keeping higher state bits out.
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), static_cast<LPARAM>(nStateMask)));
  }
  // Any of the stored states: TVIS_EXPANDED, TVIS_BOLD, the overlay (TVIS_OVERLAYMASK with
  // INDEXTOOVERLAYMASK) and the state image (TVIS_STATEIMAGEMASK).
  BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
  // The check box: state image 2 is checked, 1 unchecked.
  BOOL GetCheck(HTREEITEM hItem) const { return (GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) == 2; }
  // The image index sits in bits 12 to 15: checked is 2 << 12 = 0x2000, which GetCheck shifts back
  // to 2, and unchecked is 0x1000. An item with state image 0 has no box, and GetCheck reports it
  // as FALSE too.
  BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE) {
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
  }
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  // The caller sets pt in client coordinates; the control writes flags and hItem back into the
  // structure.
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
  }
  BOOL EnsureVisible(HTREEITEM hItem) {
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem)));
  }
  // The label edit: opened on an item (null when refused), the one open, ended now.
  CEdit* EditLabel(HTREEITEM hItem) {
    return EditOf(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(hItem))));
  }
  // Null while no label is being edited, since FromHandle passes a null handle on as null. The
  // object may be a temporary one, so don't keep the pointer beyond the current message.
  CEdit* GetEditControl() const { return EditOf(reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL))); }
  // TRUE drops the typed text; FALSE ends the edit as an ordinary finish.
  BOOL EndEditLabelNow(BOOL fCancelWithoutSave) {
    return static_cast<BOOL>(SendMessage(TVM_ENDEDITLABELNOW, static_cast<WPARAM>(fCancelWithoutSave)));
  }
  // Sorts only the direct children of pSort->hParent; deeper levels need a call of their own.
  BOOL SortChildrenCB(LPTVSORTCB pSort) {
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(pSort)));
  }
  // How many items fit fully in the window, not how many exist; GetCount answers the latter.
  UINT GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT)); }
  SHORT GetItemHeight() const { return static_cast<SHORT>(SendMessage(TVM_GETITEMHEIGHT)); }
  // Answers the colour before. A -1, seen here as 0xFFFFFFFF, stands for the system colour, both
  // as argument and as answer.
  COLORREF SetBkColor(COLORREF clr) { return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(clr))); }
  COLORREF SetTextColor(COLORREF clr) {
    return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(clr)));
  }

 private:
  // The edit's object: its own when one is attached, else a temporary CEdit.
  static CEdit* EditOf(HWND edit) { return static_cast<CEdit*>(CWnd::FromHandle(edit)); }
};
