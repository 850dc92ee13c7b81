// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/presets/preset_store.h"

#include <vector>

#include "kba/registry.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/shell/presets/preset_list.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"

namespace {

// Keeps a combo box or a list box in step with the presets stored in the registry, and passes the
// chosen one to LoadSettings and OnPresetApplied. Attach or AttachList must come first, since
// listMode decides which control the calls go to. A preset entry's item data points to a heap
// string with its key name, which must be deleted before the entry goes. With built-in entries,
// index 0 is the last used settings and index 1 the defaults, so user presets start at 2.
constexpr wchar_t kLastUsed[] = L"LastUsed";
constexpr wchar_t kUnique[] = L"unique";

// Position of the first user preset with the built-in entries.
constexpr int kFirstPreset = 2;

int LoadInt(const CString& key, const wchar_t* name) { return KbaLoadRegIntW(key.GetString(), name, 0, 0, 0, 0); }

}  // namespace

// ---- The list control, combo box or list box ----

int CPresetManager::Count() const { return listMode ? listBox->GetCount() : comboBox->GetCount(); }

int CPresetManager::GetCurSel() const { return listMode ? listBox->GetCurSel() : comboBox->GetCurSel(); }

void CPresetManager::SetCurSel(int index) {
  if (listMode) {
    listBox->SetCurSel(index);
  } else {
    comboBox->SetCurSel(index);
  }
}

int CPresetManager::AddString(const wchar_t* text) {
  return listMode ? listBox->AddString(text) : comboBox->AddString(text);
}

int CPresetManager::InsertString(int index, const wchar_t* text) {
  return listMode ? listBox->InsertString(index, text) : comboBox->InsertString(index, text);
}

void CPresetManager::DeleteString(int index) {
  if (listMode) {
    listBox->DeleteString(static_cast<UINT>(index));
  } else {
    comboBox->DeleteString(static_cast<UINT>(index));
  }
}

// Null comes back both for a bad index and for an entry without a key name, such as the defaults.
// The string still belongs to the entry.
std::wstring* CPresetManager::KeyNameAt(int index) const {
  const DWORD_PTR data = listMode ? listBox->GetItemData(index) : comboBox->GetItemData(index);
  if (data == static_cast<DWORD_PTR>(-1)) return nullptr;  // no such entry
  return reinterpret_cast<std::wstring*>(data);
}

void CPresetManager::SetKeyName(int index, const std::wstring& keyName) {
  const auto data = reinterpret_cast<DWORD_PTR>(new std::wstring(keyName));
  if (listMode) {
    listBox->SetItemData(index, data);
  } else {
    comboBox->SetItemData(index, data);
  }
}

bool CPresetManager::Sorted() const {
  const CWnd* control = listMode ? static_cast<const CWnd*>(listBox) : comboBox;
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(control->GetSafeHwnd(), GWL_STYLE));
  return (style & (listMode ? LBS_SORT : CBS_SORT)) != 0;
}

// ---- Registry ----

CString CPresetManager::ManagerKey() const { return PresetListKey(key.GetString()).c_str(); }

// ---- Operations ----

void CPresetManager::Fill(BOOL loadLastUsed) {
  // Must run before ResetContent, which drops the item data without deleting the strings. Entries
  // already in a newly attached control are treated alike, so their item data must be 0 or come
  // from SetKeyName.
  FreeItemData();
  if (listMode) {
    listBox->ResetContent();
  } else {
    comboBox->ResetContent();
  }
  for (const StoredPreset& preset : LoadPresetList(key.GetString())) {
    const int index = AddString(preset.name.c_str());
    if (index >= 0) SetKeyName(index, preset.keyName);
  }
  if (builtInEntries) {
    // The built-in entries go in after the presets and by InsertString, which ignores a sort
    // style, so they stay on top. Both are inserted at 0, the second pushing the defaults down to
    // 1.
    InsertString(0, LoadText(kDefaultsText).c_str());
    InsertString(0, LoadText(kLastUsedText).c_str());
    SetKeyName(0, kLastUsed);
    SetCurSel(0);
  }
  if (loadLastUsed) LoadLastUsed();
  EnableDeleteButton();
}

void CPresetManager::Attach(CWnd* owner, CComboBox* combo, CWnd* button, const wchar_t* settingsKey,
                            BOOL loadLastUsed) {
  listMode = 0;
  ownerWindow = owner;
  comboBox = combo;
  deleteButton = button;
  key = settingsKey ? settingsKey : L"";
  Fill(loadLastUsed);
}

void CPresetManager::AttachList(CWnd* owner, CListBox* list, CWnd* button, const wchar_t* settingsKey,
                                BOOL loadLastUsed, BOOL withBuiltInEntries) {
  listMode = 1;
  builtInEntries = withBuiltInEntries ? 1 : 0;
  ownerWindow = owner;
  listBox = list;
  deleteButton = button;
  key = settingsKey ? settingsKey : L"";
  Fill(loadLastUsed);
}

void CPresetManager::ApplySelected() {
  const int selected = GetCurSel();
  if (selected < 0) return;
  EnableDeleteButton();
  const std::wstring* keyName = KeyNameAt(selected);
  // With built-in entries, index 1 sets the first flag (defaults) and index 0 the second (last
  // used); a preset from index 2 on sets neither. The defaults have no key name, so only the flag
  // tells them apart.
  LoadSettings(key + L"\\" + (keyName ? keyName->c_str() : L""), builtInEntries && selected == 1,
               builtInEntries && selected == 0);
  OnPresetApplied();
}

void CPresetManager::SaveAs() {
  CPresetSaveDialog dialog(ownerWindow, L"");
  if (dialog.DoModal() != IDOK || !CanSavePreset()) return;
  const CString name = dialog.strName;
  const CString manager = ManagerKey();
  const std::vector<StoredPreset> presets = LoadPresetList(key.GetString());
  const int count = static_cast<int>(presets.size());
  // Unlike the count, the counter does not go down on deletion, so key names are not reused: with
  // Preset0 and Preset1 stored, deleting Preset0 leaves a count of 1 but a counter of 2. Naming by
  // the count would give Preset1 again and overwrite its settings.
  const int unique = LoadInt(manager, kUnique);
  std::wstring overwritten;
  for (const StoredPreset& preset : presets) {
    if (preset.name != name.GetString()) continue;
    CString question;
    question.Format(LoadText(kReplaceQuestion).c_str(), name.GetString());
    if (AppMessageBox(ownerWindow ? ownerWindow->GetSafeHwnd() : nullptr, question.GetString(), MB_YESNO, nullptr) !=
        IDYES) {
      return;
    }
    overwritten = preset.keyName;
  }
  std::wstring keyName = overwritten;
  if (keyName.empty()) {
    keyName = L"Preset" + std::to_wstring(unique);
    // The entry is written before the count that makes it visible to LoadPresetList, so an
    // interruption between the two leaves the old list readable.
    SavePresetEntry(key.GetString(), count, {name.GetString(), keyName});
    SavePresetCount(key.GetString(), count + 1);
    KbaSaveRegIntW(manager.GetString(), kUnique, unique + 1, 0);
  }
  SaveSettings(key + L"\\" + keyName.c_str(), FALSE);
  if (!overwritten.empty()) {
    // The overwritten preset's entry is found by its key: another name may begin with this one.
    for (int i = 0; i < Count(); ++i) {
      if (const std::wstring* entryKey = KeyNameAt(i); entryKey && *entryKey == overwritten) SetCurSel(i);
    }
  } else {
    int index = AddString(name.GetString());
    // A sorted control may place the new name above the built-in entries: "Alpha" could land at 0
    // and shift both. It is then taken out and put at 2, before a key name is attached, so no
    // string is lost.
    if (builtInEntries && Sorted() && index >= 0 && index < kFirstPreset) {
      DeleteString(index);
      index = InsertString(kFirstPreset, name.GetString());
    }
    if (index >= 0) {
      SetKeyName(index, keyName);
      SetCurSel(index);
    }
  }
  EnableDeleteButton();
}

void CPresetManager::DeleteSelected() {
  const int selected = GetCurSel();
  if (selected < 0 || (builtInEntries && selected < kFirstPreset)) return;
  const std::wstring* selectedKey = KeyNameAt(selected);
  if (!selectedKey) return;
  const std::wstring keyName = *selectedKey;
  const CString manager = ManagerKey();
  // The counter lies under the list key that ReplacePresetList deletes, so it is read here to be
  // written back.
  const int unique = LoadInt(manager, kUnique);
  std::vector<StoredPreset> kept;
  std::wstring name;
  for (StoredPreset& preset : LoadPresetList(key.GetString())) {
    if (preset.keyName == keyName) {
      name = preset.name;
    } else {
      kept.push_back(std::move(preset));
    }
  }
  CString question;
  question.Format(LoadText(kDeleteQuestion).c_str(), name.c_str());
  if (AppMessageBox(ownerWindow ? ownerWindow->GetSafeHwnd() : nullptr, question.GetString(), MB_YESNO, nullptr) !=
      IDYES) {
    return;
  }
  // The registry changes first: if that fails, the control goes on showing the preset.
  if (!ReplacePresetList(key.GetString(), keyName, unique, kept)) return;
  delete KeyNameAt(selected);
  DeleteString(selected);
  // Selects the entry that moved up, or the new last one: with four entries, deleting index 3
  // leaves three and selects 2.
  SetCurSel(selected < Count() ? selected : selected - 1);
  ApplySelected();
}

// Calls LoadSettings itself because without built-in entries nothing is selected, and
// ApplySelected would return at once.
void CPresetManager::SelectDefault() {
  SetCurSel(builtInEntries ? 1 : -1);
  EnableDeleteButton();
  LoadSettings(L"", TRUE, FALSE);
  OnPresetApplied();
}

void CPresetManager::LoadLastUsed() { LoadSettings(key + L"\\" + kLastUsed, FALSE, TRUE); }

void CPresetManager::SaveLastUsed() { SaveSettings(key + L"\\" + kLastUsed, TRUE); }

void CPresetManager::SaveLastUsedUnder(const wchar_t* otherKey) {
  SaveSettings(CString(otherKey ? otherKey : L"") + L"\\" + kLastUsed, TRUE);
}

// A combo box also loses its selection here, which disables the button; a list box keeps its
// selection and the button follows it.
void CPresetManager::UpdateDeleteButton() {
  if (!listMode && comboBox) comboBox->SetCurSel(-1);
  EnableDeleteButton();
}

void CPresetManager::EnableDeleteButton() {
  if (!deleteButton || (listMode ? !listBox : !comboBox)) return;
  const int selected = GetCurSel();
  deleteButton->EnableWindow(builtInEntries ? selected >= kFirstPreset : selected >= 0);
}

void CPresetManager::FreeItemData() {
  if (listMode ? !listBox || !listBox->GetSafeHwnd() : !comboBox || !comboBox->GetSafeHwnd()) return;
  for (int i = 0; i < Count(); ++i) {
    delete KeyNameAt(i);
    // Cleared so that a second call deletes null instead of the same string again.
    if (listMode) {
      listBox->SetItemData(i, 0);
    } else {
      comboBox->SetItemData(i, 0);
    }
  }
}
