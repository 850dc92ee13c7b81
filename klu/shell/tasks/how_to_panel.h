// SPDX-License-Identifier: GPL-3.0-or-later
// The tasks panel of the browser: five task categories at the top and, below them, the tasks
// of the chosen category as a grouped list of commands; a click on a task runs its command in
// the browser.
#pragma once

#include <vector>

#include "klu/shell/tasks/panel_list_ctrl.h"
#include "platform/ui/afx/afxwnd.h"

// The commands of every task the panel lists, in table order.
std::vector<int> HowToTaskCommands();

class CHowToPanel : public CWnd {
 public:
  static constexpr int kCategoryCount = 5;
  static constexpr int kCategoryHeight = 140;
  static constexpr UINT kCategoryListId = 1;
  static constexpr UINT kTaskListId = 2;
  static constexpr wchar_t kSettingsKey[] = L"Dialogs\\TasksPanel";

  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  // Lists the available tasks of the category under their headings; headings left without
  // tasks go.
  void FillTaskList(int category);
  int GetCategory() const { return m_nCategory; }
  CHeaderListCtrl& CategoryList() { return m_headerList; }
  CPanelListCtrl& TaskList() { return m_taskList; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // TRUE when the command table offers the command on this system.
  virtual BOOL IsTaskAvailable(int command) const;

 private:
  void OnCreate();
  void LayOut();
  void RemoveEmptyHeadings();

  CPanelListCtrl m_taskList;
  CHeaderListCtrl m_headerList;
  int m_nCategory = 0;
};
