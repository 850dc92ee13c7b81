// SPDX-License-Identifier: GPL-3.0-or-later
// An editable combo box that remembers the texts a user entered: each use names its history,
// whose entries live in the registry under "History\<name>" as the values "0", "1", ... from
// the top down, with TopStringSelected telling whether the top entry was the box's text. The
// number of entries kept is the preference HistoryCombo. A default text that the program puts
// into an empty history is dropped as soon as the user adds one and is never saved.
#pragma once

#include "klu/controls/themed/ext_combo_box.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxstr.h"

class CHistoryComboBox : public CExtComboBox {
 public:
  static constexpr int kEditId = 1001;

  // Reads the history length.
  CHistoryComboBox();

  // Appends the stored entries (the list is not emptied first), stopping at the first value
  // that reads "ERROR"; puts the default text into a history still empty; selects the top
  // entry unless it was not the text when saved. How many entries were read.
  int LoadHistory(const wchar_t* name, const wchar_t* defaultText = nullptr);
  // The same with the default text from the language module's string of that id.
  int LoadHistoryWithDefault(const wchar_t* name, UINT stringId);
  // Puts the text at the top and selects it, or selects it where it already is.
  void AddToHistory(const wchar_t* text, BOOL isDefault);
  // Writes the box's text and then the entries, each once, without the default entry.
  void SaveHistory();
  void SetReadOnly(BOOL readOnly);
  void SubclassEdit();

  int GetHistoryLength() const { return historyLength; }
  const CString& GetRegistryKey() const { return registryKey; }

 private:
  CString registryKey;
  int defaultEntry = 0;
  int historyLength;
  CEdit innerEdit;
};

// The box's window text, or the selected entry's text when one is selected.
CString ComboGetCurrentText(CComboBox& combo);
// The registry string as a string object; empty when the read gives nothing.
CString LoadRegCString(const wchar_t* key, const wchar_t* name, const wchar_t* def, int machine);
