// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own scroll bar window, drawn by the look object: a child control whose owner
// feeds it scroll information and hears WM_HSCROLL / WM_VSCROLL from it, or (installed) a bar
// laid over another window's own scroll bar (theme_scrollbar_install.h).
#pragma once

#include "platform/com/hresult.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/scroll.h"
#include "platform/win/types.h"

struct ScrollBarPaintInfo;

class CThemeScrollbarBase : public CWnd {
 public:
  CThemeScrollbarBase();

  // Stores what the record's mask names (range, page, position, clamped); repaints at once
  // when anything changed or bRedraw asks; answers the stored position.
  int SetBarInfo(const SCROLLINFO* info, BOOL bRedraw);
  BOOL GetBarInfo(SCROLLINFO* info, UINT mask) const;
  // Whether the range can scroll: any value set and the page not beyond the maximum.
  BOOL IsScrollable() const;
  // Creates the window of an installed bar at barRect beside its target.
  virtual BOOL CreateBar() = 0;
  // Lays an installed bar over its target's own bar and takes the target's scroll
  // information: E_UNEXPECTED without a target.
  HRESULT SyncWithTarget();

  int useScheme = 0;
  HWND target = nullptr;
  int vertical = 0;
  int synchronise = 0;
  RECT barRect{};
  RECT targetRect{};
  int layoutChanged = 0;
  SCROLLINFO scrollInfo{};
  int arrowFlags = 0;
};

class CThemeScrollBar : public CThemeScrollbarBase {
 public:
  // Hit codes of the bar's parts.
  enum Part { kNothing = 0, kThumb = 1, kFirstArrow = 2, kSecondArrow = 3, kTrackBefore = 4, kTrackAfter = 5 };

  CThemeScrollBar();
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, BOOL isVertical);
  // A sibling of the target, or a no-activate pop-up over a top-level target.
  BOOL CreateBar() override;

  // The parts' rectangles for the client rectangle and scroll information now.
  struct Layout {
    RECT firstArrow, secondArrow, thumb, trackBefore, trackAfter;
    int trackStart, trackLength, deficit;
  };
  Layout ComputeLayout() const;
  int HitTest(POINT client) const;
  int ThumbDeficit() const { return thumbDeficit; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  void FillPaintInfo(ScrollBarPaintInfo& info, const Layout& layout, bool active) const;
  void Send(int code, int position = 0);
  void PartCommand(int part);
  void OnButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnButtonUp();
  void OnRepeat();
  LRESULT OnBarMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
  void Repaint();

  UINT_PTR repeatTimer = 0;
  int repeatCount = 0;
  int tracking = 0;
  HWND captureBefore = nullptr;  // held the capture when the press came (an open list); given back
  POINT pressPoint{};
  int thumbOffset = 0;
  int pressedPart = 0;
  int hotPart = 0;
  int hovering = 0;
  int minThumbLength = 20;
  mutable int thumbDeficit = 0;
};
