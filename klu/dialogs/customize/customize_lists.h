// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of the customize sheet's menu and keyboard pages: menu commands with check boxes
// for their visibility, the commands of a module grouped by menu, and one command's keys.
#pragma once

#include <cstdint>

#include "klu/controls/lists/ext_list_ctrl.h"

// A row of the menu and keyboard lists: its text, depth, whether it opens a submenu, and the
// command it stands for (0 for a submenu).
ExtListItem* NewCommandRow(const wchar_t* text, int depth, bool group, int command);
int RowCommand(const ExtListItem* row);

class CMenuListCtrl : public CExtListCtrl {
 public:
  CMenuListCtrl();
  // Turns the row's check box over and shows or hides its command in the menus at once.
  void ToggleCheck(int index) override;
  RECT GetCheckBoxRect(int index) const override;
  RECT GetIconRect(int index) const override;
};

class CKeyboardListCtrl : public CExtListCtrl {
 public:
  CKeyboardListCtrl();
  uint32_t GetContext() const { return m_nContext; }
  void SetContext(uint32_t context) { m_nContext = context; }

 private:
  uint32_t m_nContext = 0x08;
};

// The key a row of the key list stands for.
struct HotkeyRow {
  uint64_t key;
  uint32_t flags;
};

class CHotKeyListCtrl : public CExtListCtrl {
 public:
  CHotKeyListCtrl();
  ~CHotKeyListCtrl() override;
  void AddKey(const wchar_t* text, uint64_t key, uint32_t flags);
  // Frees the rows' keys and deletes the rows.
  void Clear();
  const HotkeyRow* KeyAt(int index) const;
  // Fixed keys are shown grey.
  void DrawItemLabel(HDC dc, int index, BOOL selected, BOOL enabled, const RECT* rect) override;
};
