// SPDX-License-Identifier: GPL-3.0-or-later
// The panel below the main bar (in full-screen mode 2 inside the full-screen bar) that holds the
// active module's rebar: the module tab set hands it the rebar on each switch and lays the
// module out below it.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CMainReBarPanel : public CWnd {
 public:
  // A visible child of the frame (or of the second-monitor window), named "MainReBarPanel".
  BOOL Create(CWnd* frame, UINT_PTR id = 2);
  // The active module's rebar (null for none).
  void SetReBar(HWND rebar) { m_hReBar = rebar; }
  HWND GetReBar() const { return m_hReBar; }
  // Moves the panel (no activation, no z-order change) and sizes the rebar to fill it.
  void MoveTo(int x, int y, int width, int height);
  // The rebar's bar height, 0 without a rebar.
  int GetReBarHeight() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND m_hReBar = nullptr;
};
