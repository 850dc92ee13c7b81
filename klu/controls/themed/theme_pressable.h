// SPDX-License-Identifier: GPL-3.0-or-later
// What the suite's self-drawn buttons and check boxes share: their window class, the hover
// cycle (hot while the pointer is over them, with a leave request), the press cycle (pressed
// with the mouse captured; a click completes only when released over the window) and the
// WM_COMMAND that a completed click sends to the owner, or to the parent without one; and
// painting through one Paint function.
#pragma once

#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

// Registers a class of the suite's self-drawn controls once (arrow cursor, no background),
// with the class styles added to the redraw and byte-alignment ones.
void RegisterThemedControlClass(const wchar_t* name, UINT extraStyles = 0);

class CThemePressable : public CWnd {
 public:
  // Receives the keyboard focus after every click; none: focus untouched.
  HWND focusWindow = nullptr;

 protected:
  void Repaint();
  // Hot follows the pointer while captured; otherwise the first move makes the window hot.
  void TrackMove(POINT point);
  void PressStart();
  // Ends the press: true when the click completed over the window.
  bool PressEnd();
  void NotifyClick();
  // Paints the whole client area into the DC.
  virtual void Paint(HDC dc) = 0;
  // Painting (WM_PAINT, WM_PRINTCLIENT into the given DC, no erasing) and hovering
  // (WM_MOUSEMOVE, WM_MOUSELEAVE, WM_ENABLE) for the derived window procedures; false for
  // other messages.
  bool HandleCommon(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  int hot = 0;
  int pressed = 0;
};
