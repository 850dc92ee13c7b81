// SPDX-License-Identifier: GPL-3.0-or-later
// The chooser of the transition that brings a picture in: a drop-down list of every transition
// the slideshow engine draws, under the header rows of their families. Each transition's entry
// holds its code as item data; header rows never stay selected (a choice that ends on one moves
// on past it in the direction of the last Up or Down key), and the closed box shows the chosen
// transition as its family's caption, " - " and its name.
#pragma once

#include "klu/controls/themed/ext_combo_box.h"

class CTransitionsComboBox : public CExtComboBox {
 public:
  static constexpr DWORD_PTR kHeaderData = 0xF0000000;

  // Takes the place of the parent's placeholder control of that id and fills the list; answers
  // the index of the last entry.
  int CreateFromPlaceholder(CWnd* parent, UINT id);
  // TRUE outside the entries (so for -1) and for a header row.
  virtual BOOL IsGroupHeader(int index);

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;

  int KeyDirection() const { return m_nKeyDirection; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void SkipHeader();
  // The closed box's text without an entry: the selection under its nearest header.
  CString SelectionText();

  int m_nKeyDirection = 0;
};
