// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor asks of the main window: bringing the module tab that holds the editor to the
// front before it asks the user about its picture, so that the question is never put over
// another tab, closing that tab, and its full-screen mode. The editor library cannot reach the shell, which links it, so the shell registers
// its form here at start and removes it when it goes; without one nothing is brought forward.
#pragma once

#include "platform/win/types.h"

class IKluEditorShell {
 public:
  virtual ~IKluEditorShell() = default;
  // Activates the tab whose panel holds the window (the window itself or one of its children);
  // nothing when no tab holds it or it is already in front.
  virtual void ActivateTabOfWindow(HWND window) = 0;
  // Closes the tab whose panel holds the window as the tab's own close does (the module may
  // refuse); nothing when no tab holds it.
  virtual void CloseTabOfWindow(HWND window) = 0;
  // Switches the main window's full-screen mode for a hosted module on or off (the pan tool's
  // middle click).
  virtual void ToggleFullScreen() = 0;
};

// The registered shell, or null.
IKluEditorShell* EditorShell();
// Registers the shell (null removes it).
void SetEditorShell(IKluEditorShell* shell);
