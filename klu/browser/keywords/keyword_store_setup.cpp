// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/keywords/keyword_store_setup.h"

#include <optional>
#include <string>
#include <vector>

#include "kba/keywords_file.h"
#include "kba/strings.h"
#include "klu/utils/ini_registry.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"

namespace {

using Entry = CKdaKeywordSet<int>::Entry;

constexpr UINT kDefaultKeywordsText = 30259;
constexpr UINT kImportedCategoryText = 30794;
constexpr wchar_t kKeywordsFolderName[] = L"_@Keywords";
// The keys of the earlier versions whose data folder may hold a keyword file, newest first.
constexpr const wchar_t* kEarlierFolderKeys[] = {
    L"Software\\KELVO\\Kelvo Lumiva 12\\Preferences\\Folders", L"Software\\KELVO\\Kelvo Lumiva 11\\Preferences\\Folders",
    L"Software\\KELVO\\Kelvo Lumiva 10\\Preferences\\Folders", L"Software\\KELVO\\Kelvo Lumiva 9\\Preferences\\Folders",
    L"Software\\KELVO\\Kelvo Lumiva 8\\Preferences\\Folders",  L"Software\\KELVO\\Kelvo Lumiva 7\\Preferences\\Folders"};
// The predecessor's keys, which kept the keywords as one list text.
constexpr const wchar_t* kPredecessorKeys[] = {L"Software\\KELVO\\Kelvo Finder 6\\Preferences",
                                               L"Software\\KELVO\\Kelvo Finder 5\\Preferences"};

std::wstring LanguageText(UINT id) {
  std::wstring text;
  Kba::LoadStringExW(AfxGetResourceHandle(), id, text);
  return text;
}

// A string value of a key of the current user (the key is not made when missing); false when
// the key or the value is missing.
bool ReadUserString(const wchar_t* keyPath, const wchar_t* name, std::wstring& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const std::optional<std::wstring> text = RegQueryText(key, name);
  RegCloseKey(key);
  if (text) value = *text;
  return text.has_value();
}

std::wstring InFolder(std::wstring folder, const wchar_t* name) {
  if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  return folder + name;
}

// Copies "keywords.xml" from the keyword folder inside a data folder; never replaces a file.
BOOL CopyFromDataFolder(const std::wstring& dataFolder, const wchar_t* folder) {
  const std::wstring source = InFolder(InFolder(dataFolder, kKeywordsFolderName), L"keywords.xml");
  if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) return FALSE;
  return CopyFileW(source.c_str(), KdaKeywordsFilePath(folder).c_str(), TRUE);
}

}  // namespace

void AddKeywordsFromText(CKdaKeywordSet<int>& set, const wchar_t* text) {
  if (!text) return;
  Entry* parent = nullptr;
  std::vector<Entry*> parents;
  std::wstring token;
  for (const wchar_t* at = text;; ++at) {
    const wchar_t c = *at;
    if (c != L';' && c != L':' && c != L'\0') {
      token += c;
      continue;
    }
    if (c == L':') {
      Entry* category = nullptr;
      if (!token.empty() && set.AddKeyword(parent, token.c_str(), nullptr, nullptr, true, &category, nullptr) == S_OK) {
        parents.push_back(parent);
        parent = category;
      }
    } else if (!token.empty()) {
      set.AddKeyword(parent, token.c_str(), nullptr, nullptr, false, nullptr, nullptr);
    } else if (c == L';') {
      parent = parents.empty() ? nullptr : parents.back();
      if (!parents.empty()) parents.pop_back();
    }
    token.clear();
    if (c == L'\0') return;
  }
}

void AddDefaultKeywords(CKdaKeywordSet<int>& set) { AddKeywordsFromText(set, LanguageText(kDefaultKeywordsText).c_str()); }

BOOL ImportRegistryKeywords(CKdaKeywordSet<int>& set, const wchar_t* keyPath) {
  std::wstring list;
  if (!keyPath || !ReadUserString(keyPath, L"Keywords", list)) return FALSE;
  std::wstring category = LanguageText(kImportedCategoryText);
  if (category.empty() || category.back() != L':') category += L':';
  AddKeywordsFromText(set, (category + list).c_str());
  return TRUE;
}

BOOL WriteKeywordsFile(CKdaKeywordSet<int>& set, const wchar_t* folder) {
  if (!folder || !*folder) return FALSE;
  return KdaWriteKeywordsFile(set, folder);
}

BOOL CopyEarlierKeywordsFile(const wchar_t* folder, const wchar_t* keyPath) {
  std::wstring dataFolder;
  if (!folder || !*folder || !keyPath || !ReadUserString(keyPath, L"DataFolder", dataFolder) || dataFolder.empty()) {
    return FALSE;
  }
  return CopyFromDataFolder(dataFolder, folder);
}

void SetUpKeywordStore(const wchar_t* folder, const wchar_t* previousDataFolder, bool carryOverChosen) {
  if (!folder || !*folder) return;
  if (previousDataFolder && *previousDataFolder) {
    CopyFromDataFolder(previousDataFolder, folder);
    return;
  }
  if (carryOverChosen) {
    for (const wchar_t* key : kEarlierFolderKeys) {
      if (CopyEarlierKeywordsFile(folder, key)) return;
    }
    for (const wchar_t* key : kPredecessorKeys) {
      CKdaKeywordSet<int> set;
      if (ImportRegistryKeywords(set, key)) {
        WriteKeywordsFile(set, folder);
        return;
      }
    }
  }
  ResetKeywordsToDefault(folder);
}

void ResetKeywordsToDefault(const wchar_t* folder) {
  if (!folder || !*folder) return;
  CKdaKeywordSet<int> set;
  AddDefaultKeywords(set);
  WriteKeywordsFile(set, folder);
}
