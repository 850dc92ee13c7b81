// SPDX-License-Identifier: GPL-3.0-or-later
// Named sets of a dialog's settings (presets) kept below the owner's settings key K:
// K\Manager holds "count" and "unique" (the number of the next preset's key; it only grows, so
// a key name is never reused) and one key per preset, K\Manager\0 ... with its "name" and
// "keyName" ("Preset<n>"); K\Preset<n> holds the preset's settings and K\LastUsed those of the
// last confirmed use. The owner shows them in a combo box (or a list box), which starts with
// two entries of its own: the last used settings and the defaults. Each entry carries a copy
// of its key name. The owner loads, saves and shows its settings in three virtual functions.
#pragma once

#include <string>

#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CPresetManager {
 public:
  // Texts of the two built-in entries and of the questions.
  static constexpr UINT kDefaultsText = 31103;
  static constexpr UINT kReplaceQuestion = 31105;
  static constexpr UINT kLastUsedText = 31107;
  static constexpr UINT kDeleteQuestion = 31108;

  CPresetManager() = default;
  virtual ~CPresetManager() = default;
  CPresetManager(const CPresetManager&) = delete;
  CPresetManager& operator=(const CPresetManager&) = delete;

  // Resets every setting to its default; unless `useDefaults`, then reads each one from the
  // key, keeping the default for what is missing.
  virtual void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) = 0;
  // Writes every setting under the key.
  virtual void SaveSettings(CString key, BOOL isLastUsed) = 0;
  // Shows the settings in the owner's controls.
  virtual void OnPresetApplied() = 0;
  // Asked after the user named a new preset: FALSE keeps it from being saved.
  virtual BOOL CanSavePreset() { return TRUE; }

  // Fills the combo box: the last used entry (selected), the defaults, then the presets in
  // their stored order; loads the last used settings when asked.
  void Attach(CWnd* owner, CComboBox* combo, CWnd* deleteButton, const wchar_t* key, BOOL loadLastUsed);
  // The same for a list box, with or without the two built-in entries (without them nothing
  // is selected).
  void AttachList(CWnd* owner, CListBox* list, CWnd* deleteButton, const wchar_t* key, BOOL loadLastUsed,
                  BOOL builtInEntries);

  // Loads the selected entry's settings and shows them.
  void ApplySelected();
  // Asks a name and stores the current settings as a new preset, or over the preset of that
  // name after a question.
  void SaveAs();
  // Deletes the selected preset after a question and applies the entry that takes its place.
  void DeleteSelected();
  // Selects the defaults entry and resets the settings to their defaults.
  void SelectDefault();
  void LoadLastUsed();
  void SaveLastUsed();
  void SaveLastUsedUnder(const wchar_t* key);
  // After the user changed a setting: no preset stays selected (combo box only).
  void UpdateDeleteButton();
  // Enabled only while a preset of the user is selected.
  void EnableDeleteButton();
  // Frees the entries' key names; owners call it when their window goes.
  void FreeItemData();

 private:
  int Count() const;
  int GetCurSel() const;
  void SetCurSel(int index);
  int AddString(const wchar_t* text);
  int InsertString(int index, const wchar_t* text);
  void DeleteString(int index);
  std::wstring* KeyNameAt(int index) const;
  void SetKeyName(int index, const std::wstring& keyName);
  bool Sorted() const;
  void Fill(BOOL loadLastUsed);
  CString ManagerKey() const;

  int listMode = 0;
  int builtInEntries = 1;
  CWnd* ownerWindow = nullptr;
  CComboBox* comboBox = nullptr;
  CListBox* listBox = nullptr;
  CWnd* deleteButton = nullptr;
  CString key;
};
