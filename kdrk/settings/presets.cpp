// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/presets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "kdrk/settings/default_settings_lock.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Turns preset names into file operations in a given folder, and keeps the user's default settings
// file. Applying, saving and deleting each check the name first and only then join it to the
// folder. The default file is written and removed while a DefaultSettingsLock is held.
// CPresetFileFinder opens its folder at the first Next and runs through it once.
std::wstring DefaultEntryText() {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), kDefaultPresetText);
  return text.GetString();
}

// Adds no separator, so the folder must already end with "/"; a null folder leaves the bare name.
std::wstring PresetPath(const wchar_t* folder, const wchar_t* name) {
  return std::wstring(folder ? folder : L"") + name;
}

}  // namespace

bool IsValidPresetName(const wchar_t* name) {
  if (!name || !*name) return false;
  const std::wstring_view text(name);
  return text != L"." && text != L".." && text.find(L'/') == std::wstring_view::npos;
}

BOOL ApplyPreset(const wchar_t* folder, CParamLib* params, const wchar_t* name) {
  if (!params || !IsValidPresetName(name)) return FALSE;
  // Tested before any path is built, so the default entry needs no file.
  if (kp::EqualsNoCase(name, DefaultEntryText())) {
    params->LoadDefaults(kAllGroups);
    return TRUE;
  }
  return params->LoadFromFile(PresetPath(folder, name).c_str(), kAllGroups, 0);
}

BOOL SavePreset(const wchar_t* folder, const CParamLib* params, const wchar_t* name, UINT mask) {
  if (!params || !IsValidPresetName(name)) return FALSE;
  return params->SaveToFile(PresetPath(folder, name).c_str(), mask);
}

BOOL DeletePreset(const wchar_t* folder, const wchar_t* name) {
  if (!IsValidPresetName(name)) return FALSE;
  return unlink(kp::WideToUtf8(PresetPath(folder, name)).c_str()) == 0 ? TRUE : FALSE;
}

bool StoreAsDefaults(const CParamLib& record) {
  const DefaultSettingsLock lock;
  const std::wstring path = GetDefaultSettingsPath();
  if (record.IsDefault()) {
    // This takes the lock a second time while it is held here, so the lock has to allow nesting in
    // one thread.
    RemoveDefaultFile();
  } else {
    record.SaveToFile(path.c_str(), kAllGroups);
  }
  std::error_code error;
  return std::filesystem::exists(kp::WideToUtf8(path), error);
}

bool RemoveDefaultFile() {
  const DefaultSettingsLock lock;
  // With an error code the call reports failure as false instead of throwing.
  std::error_code error;
  return std::filesystem::remove(kp::WideToUtf8(GetDefaultSettingsPath()), error);
}

CPresetFileFinder::~CPresetFileFinder() { Close(); }

void CPresetFileFinder::Close() {
  if (search_) closedir(search_);
  // Cleared so that a later Close, such as the destructor's, does not close the directory twice.
  search_ = nullptr;
}

BOOL CPresetFileFinder::Next(std::wstring& name) {
  if (!started_) {
    // Set before the open, so neither a failed open nor a finished search is started again.
    started_ = true;
    search_ = opendir(kp::WideToUtf8(folder_).c_str());
  }
  while (search_) {
    const dirent* entry = readdir(search_);
    if (!entry) break;
    struct stat info {};
    const std::string path = kp::WideToUtf8(folder_) + entry->d_name;
    // This drops "." and ".." too, and entries that stat cannot reach, such as a dangling link.
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    name = kp::Utf8ToWide(entry->d_name);
    return TRUE;
  }
  Close();
  name.clear();
  return FALSE;
}

}  // namespace kdrk
