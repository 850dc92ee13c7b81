// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/values/history_combo_box.h"

#include <string>

#include "kba/registry.h"
#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"

namespace {

// Fills an editable combo box from numbered registry values, puts new texts at its top and writes
// the list back. Loading fixes the registry key that saving later rewrites, so it has to come
// first; without a key nothing is saved. Adding and saving share defaultEntry, which marks the
// entry at index 0 as the program's default and not the user's.
constexpr wchar_t kEndOfHistory[] = L"ERROR";
constexpr wchar_t kTopSelected[] = L"TopStringSelected";

std::wstring ValueName(int index) { return std::to_wstring(index); }

}  // namespace

CString LoadRegCString(const wchar_t* key, const wchar_t* name, const wchar_t* def, int machine) {
  wchar_t* loaded = KbaLoadRegStringW(key, name, def, machine);
  // The text is copied before the loaded buffer is freed; a null result becomes an empty string.
  CString text(loaded ? loaded : L"");
  KbaFreeLoadedStringW(loaded);
  return text;
}

CString ComboGetCurrentText(CComboBox& combo) {
  CString text;
  // The selection comes before the window text, because during a selection change the edit part
  // can still hold the old text.
  const int selected = combo.GetCurSel();
  if (selected >= 0) {
    combo.GetLBText(selected, text);
  } else {
    combo.GetWindowText(text);
  }
  return text;
}

CHistoryComboBox::CHistoryComboBox() : historyLength(KbaLoadRegIntW(L"Preferences", L"HistoryCombo", 10, 2, 100, 0)) {
  historyLength = historyLength < 2 ? 2 : historyLength > 100 ? 100 : historyLength;
}

int CHistoryComboBox::LoadHistory(const wchar_t* name, const wchar_t* defaultText) {
  registryKey = CString(L"History\\") + CString(name ? name : L"");
  int read = 0;
  for (;; ++read) {
    const CString entry = LoadRegCString(registryKey.GetString(), ValueName(read).c_str(), kEndOfHistory, 0);
    // An absent value reads as the default passed in, so the first gap in the numbering ends the
    // list.
    if (entry.Compare(kEndOfHistory) == 0) break;
    AddString(entry.GetString());
  }
  if (defaultText && GetCount() == 0) AddToHistory(defaultText, TRUE);
  const BOOL topSelected = KbaLoadRegBOOLW(registryKey.GetString(), kTopSelected, TRUE, 0);
  // Index -1 also clears the edit part, so a box that was saved empty comes back empty.
  SetCurSel(topSelected && GetCount() > 0 ? 0 : -1);
  return read;
}

int CHistoryComboBox::LoadHistoryWithDefault(const wchar_t* name, UINT stringId) {
  CString text;
  HMODULE module = nullptr;
  if (LoadLanguageResourceDll("KLURes", &module) == S_OK && module) {
    wchar_t buffer[512] = {};
    if (LoadStringW(module, stringId, buffer, 512) > 0) text = buffer;
    FreeLanguageResourceDll(module);
  }
  return LoadHistory(name, text.IsEmpty() ? nullptr : text.GetString());
}

void CHistoryComboBox::AddToHistory(const wchar_t* text, BOOL isDefault) {
  const bool hadDefault = defaultEntry && GetCount() > 0;
  // The default goes before the search, so the same text entered by the user is inserted afresh
  // and counts as the user's own from then on.
  if (hadDefault) DeleteString(0);
  const int limit = historyLength + ((hadDefault || isDefault) ? 1 : 0);
  // The search ignores case: with "Abc" listed, "abc" selects that entry and leaves its spelling
  // and place alone.
  const int found = FindStringExact(-1, text);
  if (found >= 0) {
    SetCurSel(found);
    defaultEntry = 0;
    return;
  }
  InsertString(0, text);
  SetCurSel(0);
  if (GetCount() > limit) DeleteString(static_cast<UINT>(GetCount() - 1));
  defaultEntry = isDefault ? 1 : 0;
}

void CHistoryComboBox::SaveHistory() {
  if (registryKey.IsEmpty()) return;
  // Old values go first: if 3 texts replaced 5, the values 3 and 4 would otherwise be loaded again
  // as entries.
  KbaDeleteRegKeyRecursiveW(registryKey.GetString(), 0);
  CString current;
  GetWindowText(current);
  int written = 0;
  if (!current.IsEmpty())
    KbaSaveRegStringW(registryKey.GetString(), ValueName(written++).c_str(), current.GetString(), 0);
  for (int index = defaultEntry ? 1 : 0; index < GetCount() && written < historyLength; ++index) {
    CString entry;
    GetLBText(index, entry);
    if (entry.CompareNoCase(current.GetString()) == 0) continue;
    KbaSaveRegStringW(registryKey.GetString(), ValueName(written++).c_str(), entry.GetString(), 0);
  }
  KbaSaveRegBOOLW(registryKey.GetString(), kTopSelected, current.IsEmpty() ? FALSE : TRUE, 0);
}

void CHistoryComboBox::SetReadOnly(BOOL readOnly) {
  const HWND edit = ::GetWindow(m_hWnd, GW_CHILD);
  if (edit) ::SendMessageW(edit, EM_SETREADONLY, readOnly, 0);
}

void CHistoryComboBox::SubclassEdit() {
  // A second call does nothing, since the edit part is already attached.
  if (innerEdit.m_hWnd) return;
  const HWND edit = ::GetDlgItem(m_hWnd, kEditId);
  if (edit) innerEdit.SubclassWindow(edit);
}
