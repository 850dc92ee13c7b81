// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/settings/settings_commands.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kba/registry.h"
#include "klu/shell/settings_files/file_crc32.h"
#include "klu/shell/settings_files/registry_file.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/dialog.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace {

// Leads the reset, import and export commands from the user's answer to the result. Reset and
// import both end in one string under this key, so a later request overwrites an earlier one.
// Import checks the chosen file before storing its path, and export builds the file under a hidden
// name before moving it over the target. The commands own the dialogs and messages; the functions
// that take a path show no window and report through their return value alone.
constexpr wchar_t kPreferences[] = L"Preferences";

// The settings file dialog: a proposed name, the settings files' filter, "reg" added.
bool ChooseFile(HWND owner, BOOL open, CString* path) {
  const DWORD flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
  CFileDialog dialog(open, L"reg", LoadText(kSettingsFileName).c_str(), flags, LoadText(kSettingsFileFilter).c_str(),
                     CWnd::FromHandle(owner));
  if (dialog.DoModal() != IDOK) return false;
  *path = dialog.GetPathName();
  return true;
}

// A hidden file beside the target that nothing else has.
std::wstring HiddenFileBeside(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name: "mine.reg" gives
  // "./.mine.reg.XXXXXX", and "/a/mine.reg" gives "/a/.mine.reg.XXXXXX".
  std::string pattern = kp::WideToUtf8(folder + L"/." + path.substr(slash + 1) + L".XXXXXX");
  // mkstemp fills in the six X's in place and creates the file, so the name is taken from then on;
  // the caller has to move or delete it.
  const int file = mkstemp(pattern.data());
  if (file < 0) return std::wstring();
  close(file);
  return kp::Utf8ToWide(pattern);
}

bool OnFixedVolume(const wchar_t* path) {
  wchar_t root[MAX_PATH] = {};
  return GetVolumePathNameW(path, root, MAX_PATH) && GetDriveTypeW(root) == DRIVE_FIXED;
}

}  // namespace

BOOL IsImportableSettingsFile(const wchar_t* path) {
  return path && !CFileCrc32().IsDamaged(path) && GetRegistryFileVersion(path) != 0;
}

BOOL ExportSettingsFile(const wchar_t* path) {
  if (!path || !*path) return FALSE;
  const DWORD attributes = GetFileAttributesW(path);
  // Moving a file over the target needs write access to the folder, not to the target, so a
  // read-only file must be turned away here.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return FALSE;
  }
  const std::wstring hidden = HiddenFileBeside(path);
  if (hidden.empty()) return FALSE;
  if (ExportRegistryToFile(HKEY_CURRENT_USER, kCurrentSettingsTree, hidden.c_str(), kSettingsExportExcludedKeys,
                           kSettingsExportExcludedValues)) {
    AppendCrc32Line(CFileCrc32(), hidden.c_str());
    if (MoveFileExW(hidden.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return TRUE;
  }
  // Reached when writing or moving failed; a successful move has already taken the hidden name
  // away.
  DeleteFileW(hidden.c_str());
  return FALSE;
}

BOOL StoreSettingsImportRequest(const wchar_t* path) {
  if (!path || !*path) return FALSE;
  std::wstring request = path;
  if (!OnFixedVolume(path)) {
    wchar_t temporary[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temporary);
    const std::wstring name = request.substr(request.find_last_of(L'/') + 1);
    const std::wstring copy = std::wstring(temporary) + name;
    // FALSE lets the copy replace one of the same name left from an earlier import.
    if (CopyFileW(path, copy.c_str(), FALSE)) request = copy;
  }
  KbaSaveRegStringW(kPreferences, kLoadSettingsRequest, request.c_str(), 0);
  return TRUE;
}

void RequestDefaultSettings(HWND owner) {
  if (AppMessageBoxId(owner, kResetSettingsQuestion, MB_YESNO | MB_ICONEXCLAMATION, -1) != IDYES) return;
  KbaSaveRegStringW(kPreferences, kLoadSettingsRequest, kLoadDefaultSettingsRequest, 0);
  AppMessageBoxId(owner, kSettingsAtNextStartText, MB_OK | MB_ICONINFORMATION, -1);
}

void ImportSettings(HWND owner) {
  if (AppMessageBoxId(owner, kImportSettingsQuestion, MB_YESNO | MB_ICONEXCLAMATION, -1) != IDYES) return;
  CString path;
  if (!ChooseFile(owner, TRUE, &path)) return;
  if (!IsImportableSettingsFile(path.GetString())) {
    AppMessageBoxId(owner, kNotASettingsFileText, MB_OK | MB_ICONWARNING, -1);
    return;
  }
  StoreSettingsImportRequest(path.GetString());
  AppMessageBoxId(owner, kSettingsAtNextStartText, MB_OK | MB_ICONINFORMATION, -1);
}

void ExportSettings(HWND owner) {
  CString path;
  if (!ChooseFile(owner, FALSE, &path)) return;
  BOOL exported = FALSE;
  {
    // The block ends the wait cursor before the message box opens.
    const WaitCursor wait;
    exported = ExportSettingsFile(path.GetString());
  }
  AppMessageBoxId(owner, exported ? kExportedText : kExportFailedText,
                  MB_OK | (exported ? MB_ICONINFORMATION : MB_ICONWARNING), -1);
}
