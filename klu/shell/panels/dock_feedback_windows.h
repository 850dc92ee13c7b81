// SPDX-License-Identifier: GPL-3.0-or-later
// The windows a tab bar shows while the user drags a panel: the translucent drag window that
// carries the panel under the cursor, and the dock spots, small translucent arrows at the
// places where the panel can be dropped.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CPanelViewDragWnd : public CWnd {
 public:
  static constexpr BYTE kAlpha = 195;
  static constexpr BYTE kOverSpotAlpha = 240;

  // A layered pop-up owned by the tab bar, at the rectangle (screen coordinates).
  BOOL CreateDragWindow(CWnd* bar, const RECT& rect);
  // Keeps the size and puts the middle of the top edge at the point (screen coordinates).
  void MoveTo(int x, int y);
  void SetOverSpot(BOOL over);
  BOOL IsOverSpot() const { return m_bOverSpot; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  RECT m_rect{};
  BOOL m_bOverSpot = FALSE;
};

class CDockSpotWnd : public CWnd {
 public:
  static constexpr BYTE kAlpha = 200;
  static constexpr BYTE kHoverAlpha = 255;

  // The spot's rectangle for its kind around the reference point (screen coordinates).
  static RECT SpotRect(POINT point, int kind);
  // A layered pop-up owned by the tab bar, shown without activation.
  BOOL CreateDockSpot(CWnd* bar, POINT point, int kind);
  // Hovered: opaque and on top; else translucent and right behind the drag window.
  void SetHover(BOOL hover, CWnd* dragWindow);
  BOOL IsHovered() const { return m_bHover; }
  int GetKind() const { return m_nKind; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);

  int m_nKind = 0;
  BOOL m_bHover = FALSE;
};
