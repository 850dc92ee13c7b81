// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's combo box: frame, drop-down button and current item drawn by the look object,
// the edit and list parts coloured in the scheme, and the drop-down list subclassed so that
// its border takes the scheme's shadow colour.
#pragma once

#include "klu/controls/themed/ext_combo_box.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/combobox.h"

class CThemeComboBox;

// The parts of a combo box: its field, drop-down button and list.
COMBOBOXINFO ComboBoxInfoOf(HWND combo);

// The drop-down list of a themed combo box: a one-colour border, and its owner-drawn items
// drawn, measured and deleted by the combo box.
class CThemeComboListBox : public CListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  void DeleteItem(LPDELETEITEMSTRUCT item) override;

  CThemeComboBox* owner = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The list's colour requests come back to it from the window it reports to: the combo box
  // answers them.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CThemeComboBox : public CExtComboBox {
  friend class CThemeComboListBox;

 public:
  CThemeComboBox() = default;
  ~CThemeComboBox() override;

  // Draws the text of item `index` (nothing for -1); mode 3 is the selection field, whose
  // text ends before the drop-down button.
  virtual void DrawComboItem(HDC dc, const RECT* rect, int index, BOOL selected, int extra, int mode);
  // The frame state handed to the look object: 1 normal, 2 hot, 3 dropped, 4 disabled.
  int GetFrameState() const;
  // The drop-down button's state, with the same values.
  int GetButtonState() const;
  CThemeComboListBox* GetListBox() const { return list; }
  // The object that subclasses the drop-down list when the combo box is created.
  virtual CThemeComboListBox* CreateListBox() { return new CThemeComboListBox; }

  int keepList = 0;
  int frameFlag = 0;
  int useScheme = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void Paint(HDC target);
  bool Dropped() const;
  void Repaint();
  void TrackMove(POINT point);
  // The scheme's colours in the DC and the brush of the window colour.
  HBRUSH ControlColour(HDC dc);
  void SubclassList();
  void ReleaseList();

  COLORREF brushColour = static_cast<COLORREF>(-1);
  HBRUSH brush = nullptr;
  CThemeComboListBox* list = nullptr;
  int hover = 0;
  int buttonHot = 0;
};
