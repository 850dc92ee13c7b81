// SPDX-License-Identifier: GPL-3.0-or-later
// A list view drawn entirely by itself: items of a fixed size in one column, its own vertical
// scroll bar 14 pixels wide at the right edge, a current item and one tooltip per visible item.
// A derived class draws, names and loads its items through the virtual operations.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CExtListView : public CWnd {
 public:
  static constexpr int kScrollBarWidth = 14;

  CExtListView();
  ~CExtListView() override;

  // The pressed mouse left the current item.
  virtual void OnBeginDrag(int /*index*/) {}
  // Items first to end - 1 are about to be drawn.
  virtual void PrepareItems(int /*first*/, int /*end*/) {}
  // All visible items have been drawn into the paint buffer.
  virtual void OnItemsDrawn() {}
  virtual void DrawItem(HDC /*dc*/, int /*index*/, BOOL /*selected*/, BOOL /*removeMark*/) {}
  // Items first to end - 1 are out of view and may drop their resources.
  virtual void ReleaseItems(int /*first*/, int /*end*/) {}
  virtual CString GetItemText(int /*index*/) { return CString(); }

  // A child window of the view's own class.
  BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL PreTranslateMessage(MSG* msg) override;

  RECT GetItemRect(int index) const;
  // The visible item whose rectangle, grown by half the spacing and a pixel, holds the point;
  // -1 for none.
  int HitTest(POINT client) const;
  int GetFirstVisible() const { return firstVisible; }
  // One past the last item drawn: a partly visible row is drawn too.
  int GetVisibleEnd() const;
  int GetPage() const { return page; }
  BOOL IsScrollBarShown() const { return scrollBarShown; }
  CToolTipCtrl& GetToolTip() { return tooltip; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RecalcLayout();
  void RebuildToolTips();
  // Releases every item before the first visible one and from the end of the view on.
  void ReleaseHiddenItems();
  // Draws one item straight onto the window.
  void RedrawItem(int index, BOOL selected, BOOL removeMark);
  void RepaintNow();
  void OnVScroll(UINT code, int thumb);

  CToolTipCtrl tooltip;
  int itemCount = 0;
  int hSpacing = 3;
  int vSpacing = 3;
  int itemWidth = 50;
  int itemHeight = 50;
  BOOL fixedWidth = TRUE;
  CScrollBar* scrollBar;
  int firstVisible = 0;
  int page = 1;
  int columns = 1;
  int scrollRange = 1;
  int current = -1;
  BOOL pressed = FALSE;
  BOOL toolTipsPending = TRUE;
  BOOL scrollBarShown = FALSE;
  // Without item tooltips no tools are registered.
  BOOL itemToolTips = TRUE;

 private:
  void Paint();
  void ComputePage(int usableHeight);
  void ShowScrollBar(BOOL show);
  void OnLButtonDown(POINT client);
  void OnMouseMove(POINT client);
};
