// SPDX-License-Identifier: GPL-3.0-or-later
// The application's record of its fourteen tool bars: which commands each shows, in which
// order and as which item kind, and whether it is visible; stored in the registry by stable
// command number and handed to the tool bar controls.
#pragma once

#include <vector>

#include "klu/controls/bars/ext_tool_bar.h"
#include "platform/ui/afx/afxstr.h"

constexpr int kToolBarCount = 14;

// A window that shows bars of the layouts: the module windows registered with the coordinator,
// and the module tab set for the Manager's bars. Bar -1 means every bar the window shows.
class CToolBarLayoutsClient {
 public:
  // Rebuilds the bar from its stored layout; the two arguments pass on what changed besides
  // (the icon size, when the first is set, and the large-icons flag).
  virtual void RefreshToolBar(int bar, int argument1, int argument2) = 0;
  virtual void ShowToolBar(int bar, BOOL show) = 0;

 protected:
  ~CToolBarLayoutsClient() = default;
};

struct ToolBarLayout {
  std::vector<SExtToolBarEntry> items;
  CString key;
  int bar = -1;
  BOOL visible = TRUE;
};

class CToolBarLayouts {
 public:
  void Init();
  // One bar, or -1 for all; a base key replaces the part of each key before its last backslash.
  void Load(int bar, const wchar_t* baseKey);
  void Save(int bar, const wchar_t* baseKey) const;
  // One bar takes its default layout and no window is told; -1 resets all and refreshes.
  void ResetToDefaults(int bar);
  // Both tell the open windows that show the bar.
  void SetLayout(int bar, const std::vector<SExtToolBarEntry>& items);
  void SetVisible(int bar, BOOL visible);
  BOOL IsVisible(int bar) const;
  const ToolBarLayout* GetLayout(int bar) const;
  // The commands a customisable bar may show, ended by an entry of group -1; null otherwise.
  const SExtToolBarEntry* GetAvailableCommands(int bar) const;
  CString GetBarName(int bar) const;
  void ApplyTo(CExtToolBarCtrl* toolBar) const;
  // The stored layout applied again, with the stretch item fitted to the bar.
  void RefitBar(CExtToolBarCtrl* toolBar) const;
  // Every window that may show the bar rebuilds it: the module tab set, then each registered
  // browser, editor and viewer window.
  void Refresh(int bar, int argument1, int argument2) const;
  void RefreshBrowseMain(int argument) const { Refresh(0, 1, argument); }
  // The main frame's module tab set, which holds the Manager tabs (null: none).
  void SetModuleTabSet(CToolBarLayoutsClient* tabSet) { moduleTabSet = tabSet; }

 private:
  // The windows that show the bar, told by SetLayout and SetVisible.
  void TellWindows(int bar, bool visibility) const;
  CToolBarLayoutsClient* moduleTabSet = nullptr;
  ToolBarLayout layouts[kToolBarCount];
  BOOL initialised = FALSE;
};

extern CToolBarLayouts theToolBarLayouts;

// A list written as command ids in order, "|" for a separator and "id/k" for an item of kind k,
// as group-1 entries; separators are left as written.
std::vector<SExtToolBarEntry> ParseToolBarList(const char* list);
// Runs of separators become one and trailing separators go; a leading one stays.
void CleanUpSeparators(std::vector<SExtToolBarEntry>* items);
