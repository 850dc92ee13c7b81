// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of the tasks panel: a grouped list of commands whose items follow the enabled and
// check state of the browser's commands, and a list of large flat headings.
#pragma once

#include "klu/controls/lists/ext_list_ctrl.h"

// Collects what the browser's update handlers report for one command.
class CPanelListCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on = TRUE) override { m_nEnabled = on; }
  void SetCheck(int check = 1) override { m_nCheck = check; }
  void SetRadio(BOOL on = TRUE) override { m_nRadio = on; }

  int m_nEnabled = 1;
  int m_nCheck = 0;
  int m_nRadio = 0;
};

// Group heads are header bars that fold their tasks by a click at the right end; a click on a
// task posts its command (kept in the item's icon field) to the main browser window.
class CPanelListCtrl : public CExtListCtrl {
 public:
  CPanelListCtrl();

  // Runs every command of the list through the browser window's update handlers and repaints
  // the items whose state changed.
  void UpdateCommandStates(HWND browser);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawItem(HDC dc, int index, BOOL selected, BOOL erase) override;
  void DrawLabel(HDC dc, int index, BOOL selected, const RECT* rect) override;
  void DrawExpandGlyph(HDC, int, BOOL) override {}
  // Heads keep their text id in the icon field: only tasks show their command's icon.
  void DrawItemIcon(HDC dc, int index) override;
  RECT GetExpandGlyphRect(int index) const override;
  RECT GetIconRect(int index) const override;
  RECT GetTextRect(int index) const override;

 private:
  // TRUE when the press folded or unfolded a group.
  BOOL OnPress(POINT point);
};

// The category list at the top of the tasks panel.
class CHeaderListCtrl : public CExtListCtrl {
 public:
  CHeaderListCtrl();
  ~CHeaderListCtrl() override;

 protected:
  void DrawItem(HDC dc, int index, BOOL selected, BOOL erase) override;
  void DrawItemText(HDC dc, const wchar_t* text, BOOL selected, BOOL enabled, const RECT& rect, BOOL bold) override;

 private:
  HFONT m_hFont = nullptr;
};
