// SPDX-License-Identifier: GPL-3.0-or-later
// The context menu of the panel views: the Manager's panel and split commands above the menu's
// own items, updated by the active browser, which also receives the panel commands chosen.
// The menu needs the module tabs, which the panels cannot reach themselves: the tab set
// registers itself as the menu's host.
#pragma once

#include "platform/ui/menu.h"
#include "platform/win/types.h"

class CPanelView;

// What the panel menu asks of the module tabs.
class IPanelMenuHost {
 public:
  // The window of the active Manager tab's active browser; null when there is none.
  virtual HWND GetActiveBrowserWindow() const = 0;
  // The active Manager tab's browsers: 0 one, 1 two one above the other, 2 side by side.
  virtual void SetActiveSplitMode(int mode) = 0;

 protected:
  ~IPanelMenuHost() = default;
};

void SetPanelMenuHost(IPanelMenuHost* host);
IPanelMenuHost* GetPanelMenuHost();

// The menu of the panel (the caller destroys it): the commands the command table knows, the
// browser's states, and the close command greyed on the last browser panel. Null when the
// menu resource is missing.
HMENU BuildPanelContextMenu(const CPanelView& view, HWND browser);
// Carries out a command chosen in that menu.
void RunPanelMenuCommand(CPanelView& view, UINT command, HWND browser);
// Shows the menu at the screen point (nothing without an active browser) and runs the choice.
void ShowPanelContextMenu(CPanelView& view, POINT screen);
