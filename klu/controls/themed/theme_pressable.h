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

// Runs when a drop-down button is pressed; nonzero when it did something, zero when cancelled.
using ThemeButtonDropDown = int (*)(HWND button, void* context);

// Where a control's notifications go: its owner, or its parent when it has none.
HWND NotificationTarget(HWND control);

// After a cancelled drop-down: removes a left press (or double click) waiting for the button
// whose point lies in `zone` (screen coordinates), the press that closed the menu by hitting
// the button again, so that it does not open the menu anew. A quit request met on the way is
// posted again. True when a press was removed.
bool SwallowClosingPress(HWND button, const RECT& zone);

// The offset that centres `size` pixels in `extent`, rounded half up.
inline int Centred(int extent, int size) { return static_cast<int>((extent - size) * 0.5 + 0.5); }

// Button states handed to the look object.
enum ThemeButtonState { kButtonNormal = 1, kButtonHot = 2, kButtonPressed = 3, kButtonDisabled = 4 };

class CThemePressable : public CWnd {
 public:
  // Receives the keyboard focus after every click; none: focus untouched.
  HWND focusWindow = nullptr;

 protected:
  // A child window of the class with the caption and the id.
  BOOL CreateChild(const wchar_t* className, CWnd* parent, const CString& caption, const RECT& rect, UINT id,
                   DWORD style);
  void Repaint();
  // Hot follows the pointer while captured; otherwise the first move makes the window hot.
  void TrackMove(POINT point);
  void PressStart();
  // Ends the press: true when the click completed over the window. With giveFocus, the focus
  // window takes the focus.
  bool PressEnd(bool giveFocus = true);
  void NotifyClick();
  // Ends the press of a push button: a completed click repaints and notifies.
  void CompleteClick(bool giveFocus = true);
  // Runs the drop-down handler drawn pressed (with setPressed also as pressed); a cancelled
  // handler leaves no press in the queue that would open it again.
  void RunDropDown(bool setPressed);
  // Paints the whole client area into the DC.
  virtual void Paint(HDC dc) = 0;
  // Painting (WM_PAINT, WM_PRINTCLIENT into the given DC, no erasing) and hovering
  // (WM_MOUSEMOVE, WM_MOUSELEAVE, WM_ENABLE) for the derived window procedures; false for
  // other messages.
  bool HandleCommon(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  int hot = 0;
  int pressed = 0;
  ThemeButtonDropDown dropDown = nullptr;
  void* dropDownContext = nullptr;
  int dropDownRunning = 0;
};
