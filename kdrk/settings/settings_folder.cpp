// SPDX-License-Identifier: GPL-3.0-or-later
// Where the converter keeps its settings files.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "kba/change_journal.h"
#include "kdrk/settings/param_lib.h"
#include "kdrk/settings/presets.h"
#include "kdrk/settings/temp_files.h"
#include "platform/shell/special_folders.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Makes the folder when it is missing (reporting the creation); false when it is not there.
bool EnsureFolder(const std::wstring& folder) {
  const std::string path = kp::WideToUtf8(folder);
  if (mkdir(path.c_str(), 0700) == 0) {
    KluJournalNotifyChangeOrAddFileOrFolder(folder.c_str(), 0, nullptr);
    return true;
  }
  struct stat info {};
  return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::wstring GetSettingsFolder() {
  const std::wstring data = kp::shell::DataHomeFolder();
  // Without a data folder the settings stay in the process's own temporary folder: never in
  // the shared one, where anyone could put a file of the expected name first.
  if (data.empty()) return PrivateTempFolder();
  const std::wstring kelvo = data + L"/kelvo";
  const std::wstring converter = kelvo + L"/Kdrk";
  if (!EnsureFolder(kelvo) || !EnsureFolder(converter)) return PrivateTempFolder();
  return converter + L"/";
}

std::wstring GetPresetsFolder() {
  const std::wstring settings = GetSettingsFolder();
  const std::wstring presets = settings + L"Presets";
  if (settings == PrivateTempFolder() || !EnsureFolder(presets)) return PrivateTempFolder();
  return presets + L"/";
}

std::wstring GetDefaultSettingsPath() { return GetSettingsFolder() + L"kelvo_raw_default.kdv"; }

std::wstring GetSettingsFilePath(const wchar_t* folder, const wchar_t* photo_path) {
  const std::wstring photo = photo_path ? photo_path : L"";
  if (!folder || !*folder) return photo + L".kdv";
  const size_t slash = photo.find_last_of(L'/');
  const std::wstring name = slash == std::wstring::npos ? photo : photo.substr(slash + 1);
  return std::wstring(folder) + name + L".kdv";
}

}  // namespace kdrk
