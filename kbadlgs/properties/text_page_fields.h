// SPDX-License-Identifier: GPL-3.0-or-later
// What the text and origin pages share: a list of text values, each shown in one control of the
// page, with the text each had when the photo was loaded, so that only the values the user
// changed are written back; and the insertion of a new text into a history list.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "kbadlgs/properties/properties_page.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxstr.h"

class CPageTextFields {
 public:
  struct Field {
    uint32_t itemId;
    int controlId;
  };

  CPageTextFields(std::initializer_list<Field> fields);

  // Shows every value in its control (LoadTextField), then takes the controls' texts as the
  // values and as the values at load.
  void Load(CPropertiesPP* page, IKdaItem* item);
  // Every value and value at load empty.
  void Clear();
  // The controls' texts become the values.
  void ReadControls(const CWnd* page);
  // The values become the controls' texts.
  void ShowInControls(CWnd* page) const;
  // Whether any value differs from its value at load (letter case counts).
  bool IsModified() const;
  // Writes the changed values in the list's order; false at the first failed write, after which
  // nothing more is written.
  bool SaveChanged(CPropertiesPP* page, IKdaItem* item) const;

  // The value of the field shown in the control (the control id must be in the list).
  CString& Value(int controlId);
  const CString& Value(int controlId) const;

 private:
  struct Entry {
    Field field;
    CString value;
    CString atLoad;
  };
  std::vector<Entry> entries;
};

// Puts a non-empty text that the combo box's list does not hold yet at the top of the list,
// after removing an empty first entry; the box's own text stays as it is.
void InsertIntoHistory(CComboBox& combo, const CString& text);
