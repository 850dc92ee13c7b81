// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager's split and panel commands, which the browser hands on to the module tabs and
// whose radio and check marks it shows: the split mode and the panel type of each command, and
// what the marks read of the module tabs, which register themselves while they exist (the
// browser's library cannot reach them), and the keyboard's ways to the tabs.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// The split mode of 10507 (one browser), 10505 (two, one above the other) and 10508 (two side by
// side); -1 for other commands.
int SplitModeOfCommand(UINT command);
// The panel type of 10529 (navigator), 10537 (preview), 10536 (information) and 10520 (tasks);
// -1 for other commands.
int PanelTypeOfCommand(UINT command);

class IManagerLayoutState {
 public:
  // The active Manager tab's split mode; 0 without one.
  virtual int GetActiveSplitMode() const = 0;
  // Bit n set: the active Manager tab shows a panel of type n.
  virtual uint32_t GetActivePanelTypesShown() const = 0;
  // The keyboard goes to the active module's tab bar, when that bar has more than one tab.
  virtual void FocusTabBar() = 0;
  // The keyboard goes to the window the tabs keep as the active view.
  virtual void FocusActiveView() = 0;

 protected:
  ~IManagerLayoutState() = default;
};

void SetManagerLayoutState(IManagerLayoutState* state);
// Null while no module tabs exist.
IManagerLayoutState* GetManagerLayoutState();
