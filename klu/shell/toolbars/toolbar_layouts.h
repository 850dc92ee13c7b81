// SPDX-License-Identifier: GPL-3.0-or-later
// The application's record of its fourteen tool bars: which commands each shows, in which
// order and as which item kind, and whether it is visible; stored in the registry by stable
// command number and handed to the tool bar controls.
#pragma once

#include <vector>

#include "klu/controls/bars/ext_tool_bar.h"
#include "platform/ui/afx/afxstr.h"

constexpr int kToolBarCount = 14;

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
  void ResetToDefaults(int bar);
  void SetLayout(int bar, const std::vector<SExtToolBarEntry>& items);
  void SetVisible(int bar, BOOL visible);
  BOOL IsVisible(int bar) const;
  const ToolBarLayout* GetLayout(int bar) const;
  // The commands a customisable bar may show, ended by an entry of group -1; null otherwise.
  const SExtToolBarEntry* GetAvailableCommands(int bar) const;
  CString GetBarName(int bar) const;
  void ApplyTo(CExtToolBarCtrl* toolBar) const;

 private:
  ToolBarLayout layouts[kToolBarCount];
  BOOL initialised = FALSE;
};

extern CToolBarLayouts theToolBarLayouts;

// A list written as command ids in order, "|" for a separator and "id/k" for an item of kind k,
// as group-1 entries; separators are left as written.
std::vector<SExtToolBarEntry> ParseToolBarList(const char* list);
// Runs of separators become one and trailing separators go; a leading one stays.
void CleanUpSeparators(std::vector<SExtToolBarEntry>* items);
